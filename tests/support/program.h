// Runs a program the tests build as a process of its own, the way a user would run it: its
// standard output is read as it comes (and waited on for given text), its standard error
// collected, keys typed when it runs on a pseudo-terminal, and its exit status and time taken
// read at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct Ending {
    bool exited = false;      // through exit, not a signal or the time limit
    int status = -1;          // the exit status when exited
    std::string output;       // standard output past what waitFor consumed
    std::string errorOutput;  // all of standard error (on a terminal it is in the output)
    std::chrono::steady_clock::duration took{};  // from ready() (or the start) to the end
};

class Program {
public:
    // Where the program's input comes from: nothing (/dev/null), or a pseudo-terminal that
    // is also its standard output and error, so that keys can be typed to it.
    enum class Input { Nothing, Terminal };

    // Starts `path` with `arguments`; `environment` entries are set ("NAME=value") or, with
    // no '=', removed.
    Program(const std::string& path, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment = {}, Input input = Input::Nothing);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits until the output, past what earlier waits consumed, holds `text`, and consumes it;
    // the text before it is given through `before` when asked for.
    bool waitFor(const std::string& text, std::string* before = nullptr,
                 std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits for the line "ready", which the test programs print once their windows are open,
    // and starts the clock that Ending::took reads.
    bool ready(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Everything the program has written to its output so far.
    const std::string& output() const { return output_; }

    // On a terminal: types the keys, and waits until the program reads single keys.
    void type(const std::string& keys);
    bool waitForSingleKeyMode(std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Waits for the program to end, killing it after `limit`.
    Ending end(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    bool readOutput(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool terminal_ = false;
    bool reaped_ = false;
    std::string output_;
    std::size_t consumed_ = 0;
    std::chrono::steady_clock::time_point readyAt_;
};

// What a sanitizer report or a crash in the program would have written.
bool reportsAFault(const std::string& errorOutput);
