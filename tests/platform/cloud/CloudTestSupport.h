#pragma once
// Shared by the cloud tests: waiting for a future by stepping the engine.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/cloud/Future.h"
#include "platform/core/Engine.h"
#include "support/ScratchDir.h"

namespace arbook::testing {

// How a continuation was delivered.
struct Delivery {
    bool ran = false;
    bool onMainThread = false;
    bool insideFrame = false;
};

// Steps the engine until the future's continuation has run (at most `timeoutSeconds` of wall time).
// The continuation must run on this (the main) thread, inside Engine::Step.
template <class T>
Delivery Settle(Engine& engine, const Future<T>& future, double timeoutSeconds = 30) {
    auto d = std::make_shared<Delivery>();
    auto mainThread = std::this_thread::get_id();
    auto stepping = std::make_shared<bool>(false);
    future.ContinueWithOnMainThread([d, mainThread, stepping](const Future<T>&) {
        d->ran = true;
        d->onMainThread = std::this_thread::get_id() == mainThread;
        d->insideFrame = *stepping;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!d->ran && std::chrono::steady_clock::now() < deadline) {
        *stepping = true;
        engine.Step(1.0 / 60);
        *stepping = false;
        if (!d->ran) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return *d;
}

#define ARBOOK_SETTLE(engine, future)                                            \
    do {                                                                         \
        auto delivery_ = ::arbook::testing::Settle(engine, future);              \
        ASSERT_TRUE(delivery_.ran) << "the continuation never ran";              \
        ASSERT_TRUE(delivery_.onMainThread) << "continuation off the main thread"; \
        ASSERT_TRUE(delivery_.insideFrame) << "continuation outside a frame";    \
    } while (0)

}  // namespace arbook::testing
