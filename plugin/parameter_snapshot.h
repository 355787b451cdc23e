// The performance's own parameter settings (never what locks or motion play) as the audio thread
// last left them, for a state save that may run on another thread while `run` plays. The writer
// never waits (a sequence count around its stores); the reader retries until it has read all 38
// values of one publication.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/virtual_analog_synth.h"

namespace plugin {

class ParameterSnapshot {
public:
    // One writer at a time: `run`, or the instantiation functions while `run` cannot be called.
    // The odd count is stored before any value; each value is a release store, so a reader that
    // sees a new value also sees the odd count afterwards.
    void publish(const audio::VirtualAnalogSynth& synth) {
        const std::uint32_t count = sequence.load(std::memory_order_relaxed);
        sequence.store(count + 1, std::memory_order_relaxed);
        for (int p = 0; p < audio::kParameterCount; ++p) {
            values[p].store(synth.ownParameterValue(static_cast<audio::VaParameter>(p)),
                            std::memory_order_release);
        }
        sequence.store(count + 2, std::memory_order_release);
    }

    // Acquire loads keep the second look at the count after every value.
    void read(float (&out)[audio::kParameterCount]) const {
        while (true) {
            const std::uint32_t before = sequence.load(std::memory_order_acquire);
            if (before % 2 != 0) continue;  // a publication is under way
            for (int p = 0; p < audio::kParameterCount; ++p)
                out[p] = values[p].load(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before) return;
        }
    }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<float> values[audio::kParameterCount] = {};
};

}  // namespace plugin
