// The kernel mutex behind the drawing lock: recursive ownership, releases by other threads
// refused, time limits, and the release while threads wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel/kernel.h"

using namespace std::chrono_literals;
using namespace platform;

namespace {

class PlatformMutex : public ::testing::Test {
protected:
    void TearDown() override { CloseHandle(mutex); }

    // Whether another thread can take the mutex within `milliseconds` (it lets go at once).
    bool takenElsewhere(DWORD milliseconds) {
        bool taken = false;
        std::thread([&] {
            taken = WaitForSingleObject(mutex, milliseconds) == WAIT_OBJECT_0;
            if (taken) ReleaseMutex(mutex);
        }).join();
        return taken;
    }

    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
};

TEST_F(PlatformMutex, TheOwnerTakesItAgainAndOnlyItsLastReleaseFreesIt) {
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(takenElsewhere(0));
    EXPECT_FALSE(takenElsewhere(20));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(takenElsewhere(0));
    EXPECT_FALSE(ReleaseMutex(mutex));  // not held any more
}

TEST_F(PlatformMutex, AThreadThatDoesNotHoldItCannotReleaseIt) {
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    BOOL released = TRUE;
    std::thread([&] { released = ReleaseMutex(mutex); }).join();
    EXPECT_FALSE(released);
    EXPECT_FALSE(takenElsewhere(0));
    EXPECT_TRUE(ReleaseMutex(mutex));
}

// A waiter that gave up has marked the lock as waited for; the owner's release must still leave
// it free, not handed to nobody.
TEST_F(PlatformMutex, AReleaseAfterAWaiterGaveUpLeavesItFree) {
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(takenElsewhere(30));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(takenElsewhere(0));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
}

// Threads taking turns with the lock, some waiting with a limit, never find it held by two.
TEST_F(PlatformMutex, ThreadsTakingTurnsNeverHoldItTogether) {
    int counter = 0;  // written only under the lock; the sanitizers see any overlap
    std::atomic<int> holders{0}, overlaps{0};
    auto work = [&](DWORD wait) {
        for (int i = 0; i < 2000; ++i) {
            if (WaitForSingleObject(mutex, wait) != WAIT_OBJECT_0) continue;
            if (holders.fetch_add(1) != 0) ++overlaps;
            ++counter;
            holders.fetch_sub(1);
            ReleaseMutex(mutex);
        }
    };
    std::thread a(work, INFINITE), b(work, INFINITE), c(work, 1);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_GE(counter, 4000);
    EXPECT_TRUE(takenElsewhere(0));
}

}  // namespace
