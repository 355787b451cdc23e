// A host's audio thread for a plugin in one of the test hosts: blocks of 64 frames played one
// after another on a thread of their own until stopped, while the test's thread acts as the
// host's main thread.
#pragma once

#include <atomic>
#include <thread>

namespace probe {

template <typename Plugin>
class AudioThread {
public:
    explicit AudioThread(Plugin& plugin)
        : thread([this, &plugin] {
              while (!stopping.load()) {
                  plugin.run(64);
                  blocks.fetch_add(1);
              }
          }) {}
    ~AudioThread() { stop(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void stop() {
        stopping.store(true);
        if (thread.joinable()) thread.join();
    }
    // Returns once another block has played.
    void awaitBlock() const {
        const int seen = blocks.load();
        while (blocks.load() == seen)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> stopping{false};
    std::atomic<int> blocks{0};
    std::thread thread;
};

}  // namespace probe
