#include "limit_cases.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "program.h"

namespace {

// Limits and sanitizers do not mix: a sanitizer reserves terabytes of address space as the
// program starts, so RLIMIT_AS stops the program long before it reaches the call, and its own
// checks need descriptors (the vptr check tests memory through a pipe, the leak check reads
// /proc at exit), so without any they report faults that are not there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

void expectLimitedCall(const LimitCase& c, const std::vector<std::string>& environment,
                       const std::function<void()>& whileRunning) {
    if (kSanitized && std::string(c.limit) == "descriptors") {
        GTEST_SKIP() << "a sanitizer's own checks need descriptors (a pipe for the vptr check, "
                        "/proc for the leak check), so the limit makes them report false faults";
    }
    if (kSanitized) {
        GTEST_SKIP() << "a sanitizer reserves terabytes of address space as the program starts, "
                        "so RLIMIT_AS cannot limit the call";
    }
    char folder[] = "/tmp/korvex-limits-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::vector<std::string> arguments = {c.limit, c.call, folder};
    if (*c.points) arguments.push_back(c.points);
    Program program(LIMIT_CALLS_PATH, arguments, environment);
    whileRunning();
    const Ending ending = program.end(std::chrono::seconds(20));
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(ending.exited) << "killed, or not ended in time\n" << ending.errorOutput;
    EXPECT_EQ(ending.status, 0) << ending.errorOutput;
    EXPECT_TRUE(contains(ending.output, "limit held\n")) << ending.output;
    EXPECT_TRUE(contains(ending.output, std::string("answer: ") + c.answer + "\n"))
        << ending.output;
    EXPECT_TRUE(contains(ending.output, "went on\n")) << ending.output;
    if (*c.message) {
        EXPECT_TRUE(contains(ending.errorOutput, c.message)) << ending.errorOutput;
    }
    EXPECT_FALSE(reportsAFault(ending.errorOutput)) << ending.errorOutput;
}

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.call << " under " << c.limit;
    if (*c.points) *out << " with " << c.points << " points";
}

std::string limitCaseName(const testing::TestParamInfo<LimitCase>& info) {
    return std::string(info.param.call) + "_" + info.param.limit + info.param.points;
}
