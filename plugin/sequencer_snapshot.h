// The sequencer as the thread that plays last left it (whether it runs, the step playing, the
// pattern's length and its notes, and where step recording stands), for an editor on the host's
// main thread. As the parameters'
// snapshot: the writer never waits (a sequence count around its stores); the reader retries until
// it has read one whole publication.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/virtual_analog_synth.h"

namespace plugin {

struct SequencerShown {
    bool running = false;
    std::int32_t playingStep = -1;  // −1 when none plays
    std::int32_t length = 16;
    std::int32_t notes[audio::kSequenceStepCount] = {};  // −1 for a rest
    std::int32_t recordStep = -1;  // where the next recorded note goes; −1 when not recording
};

class SequencerSnapshot {
public:
    SequencerSnapshot() {
        for (std::atomic<std::int32_t>& note : notes)
            note.store(-1, std::memory_order_relaxed);
    }

    // One writer at a time: the thread that renders. Real-time.
    void publish(const audio::VirtualAnalogSynth& synth, std::int32_t stepToRecord) {
        const std::uint32_t count = sequence.load(std::memory_order_relaxed);
        sequence.store(count + 1, std::memory_order_relaxed);
        running.store(synth.running, std::memory_order_release);
        playingStep.store(synth.currentStep, std::memory_order_release);
        length.store(synth.sequenceLength, std::memory_order_release);
        recordStep.store(synth.recording ? stepToRecord : -1, std::memory_order_release);
        for (int s = 0; s < audio::kSequenceStepCount; ++s)
            notes[s].store(synth.sequenceStep(s).note, std::memory_order_release);
        sequence.store(count + 2, std::memory_order_release);
    }

    // Any thread.
    void read(SequencerShown& out) const {
        while (true) {
            const std::uint32_t before = sequence.load(std::memory_order_acquire);
            if (before % 2 != 0) continue;  // a publication is under way
            out.running = running.load(std::memory_order_acquire);
            out.playingStep = playingStep.load(std::memory_order_acquire);
            out.length = length.load(std::memory_order_acquire);
            out.recordStep = recordStep.load(std::memory_order_acquire);
            for (int s = 0; s < audio::kSequenceStepCount; ++s)
                out.notes[s] = notes[s].load(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before) return;
        }
    }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<bool> running{false};
    std::atomic<std::int32_t> playingStep{-1};
    std::atomic<std::int32_t> length{16};
    std::atomic<std::int32_t> recordStep{-1};
    std::atomic<std::int32_t> notes[audio::kSequenceStepCount];
};

}  // namespace plugin
