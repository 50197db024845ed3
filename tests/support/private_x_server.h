// A private X server (Xvfb) for one test, apart from the one the x11 tests share. It runs as Xvfb
// does by default: it resets when its last client leaves, as a bare X session does.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <string>
#include <vector>

class PrivateXServer {
public:
    // Started on a display number of its own choosing with Xvfb's further `options`, waiting
    // until it serves; display() is empty when it did not start.
    explicit PrivateXServer(const std::vector<std::string>& options = {});
    // Started on the number given, returning at once, while it starts.
    explicit PrivateXServer(int number);
    ~PrivateXServer() { kill(SIGTERM); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }
    // Ends the server; with SIGKILL it cannot remove its socket and lock file, so they are
    // removed for it.
    void kill(int signal = SIGKILL);

private:
    void start(std::vector<std::string> arguments);

    pid_t pid_ = -1;
    std::string display_;
};
