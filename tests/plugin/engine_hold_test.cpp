// The engine's hold between the host's main thread and the thread that plays: a block plays only
// while the engine is free, the main thread's scope releases it however it ends, and the two
// threads never have the engine at once.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "plugin/engine_hold.h"

namespace {

TEST(EngineHold, ABlockPlaysOnlyWhileTheEngineIsFree) {
    plugin::EngineHold engine;
    ASSERT_TRUE(engine.tryHold());
    EXPECT_FALSE(engine.tryHold()) << "a second block while the first plays";
    engine.release();
    {
        const plugin::Held<plugin::EngineHold> held(engine);
        EXPECT_FALSE(engine.tryHold()) << "a block while the main thread holds it";
    }
    EXPECT_TRUE(engine.tryHold());
    engine.release();
}

TEST(EngineHold, AScopeAnExceptionLeavesReleasesTheEngine) {
    plugin::EngineHold engine;
    EXPECT_THROW(
        {
            const plugin::Held<plugin::EngineHold> held(engine);
            throw std::runtime_error("a load ran out of memory");
        },
        std::runtime_error);
    EXPECT_TRUE(engine.tryHold());
    engine.release();
}

// Blocks on one thread and the main thread's loads on another change the same plain counter: the
// race detector sees no race and no change is lost.
TEST(EngineHold, TheTwoThreadsNeverHaveTheEngineAtOnce) {
    plugin::EngineHold engine;
    long changes = 0;  // the engine's state, plain memory
    constexpr int kLoads = 2000;
    std::atomic<bool> loading{true};
    long blocksPlayed = 0;
    std::thread blocks([&] {
        while (loading.load(std::memory_order_relaxed)) {
            if (!engine.tryHold()) continue;  // silence for this block
            ++changes;
            ++blocksPlayed;
            engine.release();
        }
    });
    for (int i = 0; i < kLoads; ++i) {
        const plugin::Held<plugin::EngineHold> held(engine);
        ++changes;
    }
    loading.store(false, std::memory_order_relaxed);
    blocks.join();
    EXPECT_EQ(changes, kLoads + blocksPlayed);
}

}  // namespace
