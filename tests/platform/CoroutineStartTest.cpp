#include <gtest/gtest.h>

#include "platform/CoroutineRunner.h"

// A body without a wait ends inside Start: Start still answers its id, and it is not running.
TEST(CoroutineStart, ABodyThatEndsInsideStartIsNotRunningAfterwards) {
    int ran = 0;
    const auto id = CoroutineRunner::Start(&ran, [&ran]() -> Coroutine {
        ++ran;
        co_return;
    });
    EXPECT_NE(id, 0u);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(CoroutineRunner::IsRunning(id));
    EXPECT_EQ(CoroutineRunner::CountOf(&ran), 0u);
}
