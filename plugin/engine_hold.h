// The engine belongs to one thread at a time, for a plugin format whose host may call its main
// thread's functions (a state restored, an activation, a patch slot loaded) while a block plays
// (CLAP, VST3): a block takes the engine only when it is free and plays silence otherwise; the
// main thread waits the rest of a block for it. An LV2 host never restores or activates while
// `run` plays, and its slots load on the playing thread: it holds nothing (NoHold).
#pragma once

#include <atomic>
#include <thread>

namespace plugin {

class EngineHold {
public:
    // Real-time: true when the block may play; release() after it.
    bool tryHold() { return !busy.exchange(true, std::memory_order_acquire); }
    // Main thread: waits until the engine is free, and holds it.
    void hold() {
        while (!tryHold())
            std::this_thread::yield();
    }
    void release() { busy.store(false, std::memory_order_release); }

private:
    std::atomic<bool> busy{false};
};

// A format whose host's calls never meet a block.
struct NoHold {
    void hold() {}
    void release() {}
};

// Holds the engine for a scope of the main thread, also one an exception leaves.
template <typename Hold>
class Held {
public:
    explicit Held(Hold& hold) : engine(hold) { engine.hold(); }
    ~Held() { engine.release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    Hold& engine;
};

}  // namespace plugin
