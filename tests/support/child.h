// Runs a piece of a test in a child process, for the paths that end the program.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
    bool exited = false;      // ended through exit, not a signal or the time limit
    int status = -1;          // the exit status when exited
    std::string errorOutput;  // what the child wrote to standard error
};

// Forks; the child runs `body` and then exits with status 99 (so a body that was expected to
// end the program and returned instead is visible). The child is killed after `seconds`.
ChildResult runInChild(const std::function<void()>& body, int seconds = 20);
