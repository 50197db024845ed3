// The sound calls in a program of their own (tests/programs/sound_calls.c, in C): with no sound
// server to reach, every call returns at once and reports failure; with one, the same calls
// play; and a program that ends while its sounds play, whichever way it ends, ends at once and
// cleanly.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "program.h"
#include "sound_fixture.h"

using namespace sound_test;

namespace {

struct CallResult {
    int result = 0;
    double milliseconds = 0;
};

// What `sound_calls calls` printed, by call.
std::map<std::string, CallResult> callResults(const std::string& output) {
    std::map<std::string, CallResult> results;
    std::istringstream lines(output);
    std::string name;
    CallResult result;
    while (lines >> name >> result.result >> result.milliseconds) results[name] = result;
    return results;
}

// A socket file where nothing listens and a local TCP port that refuses connections (both bound
// and kept, but never listening), and a socket that takes connections and never answers.
class DeadEnds {
public:
    explicit DeadEnds(const std::string& folder) {
        unixFd_ = boundSocket(folder + "/nobody-listens");
        silentFd_ = boundSocket(folder + "/never-answers");
        listen(silentFd_, 8);
        tcpFd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(tcpFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(tcpFd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~DeadEnds() {
        close(unixFd_);
        close(silentFd_);
        close(tcpFd_);
    }
    std::string tcpServer() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

private:
    static int boundSocket(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        path.copy(local.sun_path, sizeof local.sun_path - 1);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        return fd;
    }

    int unixFd_ = -1, silentFd_ = -1, tcpFd_ = -1;
    int port_ = 0;
};

class SoundProcessTest : public SoundTest {
protected:
    Program soundCalls(const std::string& mode, const std::vector<std::string>& environment) {
        return Program(SOUND_CALLS_PATH, {mode, sineFile("calls.wav", 440, 300)}, environment);
    }
};

TEST_F(SoundProcessTest, WithoutAServerEveryCallFailsAtOnce) {
    const DeadEnds deadEnds(folder_);
    const std::string empty = folder_ + "/empty-home";
    std::filesystem::create_directories(empty);
    const std::vector<std::string> cases[] = {
        {"PULSE_SERVER=unix:" + folder_ + "/no/such/socket"},
        {"PULSE_SERVER=unix:" + folder_ + "/nobody-listens"},
        {"PULSE_SERVER=" + deadEnds.tcpServer()},
        // No address at all: the default places are empty, and no server may be started there.
        {"PULSE_SERVER", "DISPLAY", "HOME=" + empty, "XDG_RUNTIME_DIR=" + empty,
         "XDG_CONFIG_HOME=" + empty},
        // A server that takes the connection and never answers is given half a second.
        {"PULSE_SERVER=unix:" + folder_ + "/never-answers"},
    };
    for (const std::vector<std::string>& environment : cases) {
        SCOPED_TRACE(environment.front());
        Program program = soundCalls("calls", environment);
        const Ending ending = program.end(std::chrono::seconds(10));
        ASSERT_TRUE(ending.exited) << ending.errorOutput;
        EXPECT_EQ(ending.status, 0);
        EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
        const auto results = callResults(program.output() + ending.output);
        ASSERT_EQ(results.size(), 8u) << program.output() << ending.output;
        for (const auto& [call, result] : results) {
            // A null name only stops, which needs no server; sound and nosound return nothing.
            const int expected = call == "PlaySound-null"               ? 1
                                 : call == "sound" || call == "nosound" ? -1
                                                                        : 0;
            EXPECT_EQ(result.result, expected) << call;
            // The first call starts libpulse's thread and tries the server (a few milliseconds
            // when nothing is there, 500 when a server never answers; sanitizer builds take
            // longer); the calls after it do not try again so soon.
            EXPECT_LT(result.milliseconds, call == "PlaySound-sync" ? 1000 : 100) << call;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(empty + "/pulse/native")) << "a sound server was started";
}

TEST_F(SoundProcessTest, WithTheServerTheSameCallsPlay) {
    Program program = soundCalls("calls", {});
    const Ending ending = program.end(std::chrono::seconds(10));
    ASSERT_TRUE(ending.exited) << ending.errorOutput;
    const auto results = callResults(program.output() + ending.output);
    ASSERT_EQ(results.size(), 8u) << program.output() << ending.output;
    for (const char* call : {"PlaySound-sync", "PlaySound-async", "PlaySoundA-loop",
                             "PlaySound-memory", "PlaySound-null", "Beep"})
        EXPECT_EQ(results.at(call).result, 1) << call;
    EXPECT_GE(results.at("PlaySound-sync").milliseconds, 280);
    EXPECT_GE(results.at("PlaySound-memory").milliseconds, 280);
    EXPECT_GE(results.at("Beep").milliseconds, 290);
    EXPECT_LT(results.at("PlaySound-async").milliseconds, 150);
}

TEST_F(SoundProcessTest, AProgramEndsCleanlyWhileItsSoundsPlay) {
    // Each way of ending, timed with sounds playing and without any: the sounds may not make it
    // slower. (Half a second slower would mean the end waited for libpulse's thread, which
    // blocks the signal that holds threads still while a window's close ends the process.)
    for (const char* mode : {"return", "exit", "window"}) {
        SCOPED_TRACE(mode);
        std::chrono::steady_clock::duration took[2];
        for (bool quiet : {false, true}) {
            std::vector<std::string> arguments{mode, sineFile("end.wav", 440, 300)};
            if (quiet) arguments.push_back("quiet");
            Program program(SOUND_CALLS_PATH, arguments, {"KORVEX_HEADLESS=1", "KORVEX_KEYS="});
            ASSERT_TRUE(program.waitFor("playing 1\n")) << program.output();
            ASSERT_TRUE(program.ready()) << program.output();
            const Ending ending = program.end(std::chrono::seconds(10));
            ASSERT_TRUE(ending.exited) << ending.errorOutput;
            EXPECT_EQ(ending.status, 0) << ending.errorOutput;
            EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
            took[quiet] = ending.took;
        }
        EXPECT_LT(took[0] - took[1], std::chrono::milliseconds(300))
            << "with sounds " << std::chrono::duration<double, std::milli>(took[0]).count()
            << " ms, without " << std::chrono::duration<double, std::milli>(took[1]).count()
            << " ms";
    }
}

}  // namespace
