/*
 * Runs an Xvfb server as a child process, with a 640x480 24-bit screen and no TCP listening. The
 * options constructor asks Xvfb, through -displayfd, to choose a display number and write it to a
 * pipe, then reads that number back. The number constructor does not wait for the server. kill
 * signals and reaps the child, and the destructor sends SIGTERM through it.
 */
#include "private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

PrivateXServer::PrivateXServer(const std::vector<std::string>& options) {
    int fds[2];
    // Without a pipe nothing is started and display() stays empty.
    if (pipe(fds) != 0) return;
    std::vector<std::string> arguments{"-displayfd", std::to_string(fds[1])};
    arguments.insert(arguments.end(), options.begin(), options.end());
    start(arguments);
    // The parent's copy of the write end is closed, so reads see end-of-file if Xvfb exits without
    // writing a number.
    close(fds[1]);
    std::string number;
    char c;
    // Each byte is waited for up to 10 seconds; reading stops at the newline that ends the number.
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

PrivateXServer::PrivateXServer(int number) : display_(":" + std::to_string(number)) {
    start({display_});
}

void PrivateXServer::kill(int signal) {
    // A server that never started, or was already ended, is left alone, so the destructor after
    // kill() does nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (signal == SIGKILL && !display_.empty()) {
        // For display ":5" these are /tmp/.X11-unix/X5 and /tmp/.X5-lock.
        unlink(("/tmp/.X11-unix/X" + display_.substr(1)).c_str());
        unlink(("/tmp/.X" + display_.substr(1) + "-lock").c_str());
    }
}

void PrivateXServer::start(std::vector<std::string> arguments) {
    pid_ = fork();
    // The parent returns here; only the child goes on to exec.
    if (pid_ != 0) return;
    const int devnull = open("/dev/null", O_WRONLY);
    // Xvfb's messages are silenced.
    dup2(devnull, STDERR_FILENO);
    arguments.insert(arguments.begin(), "Xvfb");
    for (const char* argument : {"-screen", "0", "640x480x24", "-nolisten", "tcp"})
        arguments.push_back(argument);
    std::vector<char*> argv;
    // argv points into `arguments`, a local copy that lives until exec.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp("Xvfb", argv.data());
    // Exit status 127 tells the parent that Xvfb could not be run.
    _exit(127);
}
