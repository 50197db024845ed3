// Runs a program the tests build as a process of its own, the way a user would run it, and
// collects its standard output and error, its exit status and how long it took to end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

struct Ending {
    bool exited = false;  // through exit, not a signal or the time limit
    int status = -1;
    std::string output;       // the rest of standard output after ready()
    std::string errorOutput;  // all of standard error
    std::chrono::steady_clock::duration took{};  // from ready() (or the start) to the end
};

class Program {
public:
    // Starts `path` with `arguments`; `environment` entries are set ("NAME=value") or, with
    // no '=', removed.
    Program(const std::string& path, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits for a line "ready" on standard output, which the test programs print once their
    // windows are open.
    bool ready(std::chrono::seconds limit = std::chrono::seconds(20));
    // Waits for the program to end, killing it after `limit`.
    Ending end(std::chrono::seconds limit = std::chrono::seconds(20));

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool reaped_ = false;
    std::string output_;
    std::chrono::steady_clock::time_point readyAt_;
};

// What a sanitizer report or a crash in the program would have written.
bool reportsAFault(const std::string& errorOutput);
