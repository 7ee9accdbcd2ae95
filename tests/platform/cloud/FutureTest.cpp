/*
 * Checks how a Promise settles its Future and on which thread a continuation runs. Continuations
 * wait for Engine::Step and run inside it, while Wait needs no engine and blocks only the thread
 * that calls it.
 */
#include "platform/cloud/Future.h"

#include <gtest/gtest.h>

#include <thread>

#include "CloudTestSupport.h"

namespace arbook {
namespace {

TEST(Future, ContinuationRunsOnTheMainThreadInTheNextFrame) {
    Engine engine;
    Promise<int> promise;
    auto future = promise.future();
    int seen = 0;
    std::thread::id ranOn;
    future.ContinueWithOnMainThread([&](const Future<int>& f) {
        seen = f.result();
        ranOn = std::this_thread::get_id();
    });
    std::thread worker([promise] { promise.Complete(7); });
    worker.join();
    EXPECT_TRUE(future.isCompleted());
    // The worker has already been joined, so a continuation run straight from Complete would have
    // set seen to 7 by now.
    EXPECT_EQ(seen, 0) << "ran before the frame";
    engine.Step(1.0 / 60);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Future, ContinuationAddedAfterSettlingStillRunsInAFrame) {
    Engine engine;
    Promise<void> promise;
    promise.Fail("boom");
    bool ran = false;
    promise.future().ContinueWithOnMainThread([&](const Future<void>& f) {
        ran = true;
        EXPECT_TRUE(f.isFailed());
        EXPECT_EQ(f.error(), "boom");
    });
    EXPECT_FALSE(ran);
    engine.Step(1.0 / 60);
    EXPECT_TRUE(ran);
}

TEST(Future, DroppedPromiseCancelsAndSettlesOnlyOnce) {
    Engine engine;
    Future<int> future;
    {
        Promise<int> promise;
        future = promise.future();
    }
    // The only promise went out of scope unsettled at the brace above, which counts as cancelling.
    EXPECT_TRUE(future.isCancelled());
    Promise<int> once;
    once.Complete(1);
    // The first outcome stands: the result stays 1 and the error stays empty.
    once.Fail("late");
    EXPECT_TRUE(once.future().isCompleted());
    EXPECT_EQ(once.future().result(), 1);
    EXPECT_EQ(once.future().error(), "");
}

TEST(Future, WaitBlocksAnotherThreadUntilSettledWithoutAFrame) {
    Promise<int> promise;
    auto future = promise.future();
    EXPECT_FALSE(future.Wait(0.01)) << "a pending future reported settled";
    std::thread worker([promise] {
        // The pause lets Wait start blocking before the promise is settled.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        promise.Complete(3);
    });
    EXPECT_TRUE(future.Wait(10));
    EXPECT_EQ(future.result(), 3);
    worker.join();
    Future<void> cancelled;
    {
        Promise<void> dropped;
        cancelled = dropped.future();
    }
    // A timeout of zero is enough, because the future has already settled.
    EXPECT_TRUE(cancelled.Wait(0));
    EXPECT_TRUE(cancelled.isCancelled());
}

}  // namespace
}  // namespace arbook
