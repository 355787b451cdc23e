// The sequencer as the thread that plays last left it (instrument/play_state.h), for an editor on
// the host's main thread. As the parameters' snapshot: the writer never waits (a sequence count
// around its stores); the reader retries until it has read one whole publication.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/virtual_analog_synth.h"
#include "instrument/play_state.h"

namespace plugin {

// What the pattern holds beyond its notes, counted when it changes rather than every block.
struct PatternCounts {
    std::int32_t locks[audio::kSequenceStepCount] = {};
    std::int32_t motionLanes = 0;

    void count(const audio::VirtualAnalogSynth& synth) {
        for (int s = 0; s < audio::kSequenceStepCount; ++s)
            locks[s] = audio::lockCount(synth.sequenceStep(s));
        motionLanes = synth.motionLaneCount();
    }
};

class SequencerSnapshot {
public:
    SequencerSnapshot() {
        for (std::atomic<std::int32_t>& note : notes)
            note.store(-1, std::memory_order_relaxed);
    }

    // One writer at a time: the thread that renders. Real-time.
    void publish(const audio::VirtualAnalogSynth& synth, std::int32_t stepToRecord,
                 const PatternCounts& counts) {
        const std::uint32_t count = sequence.load(std::memory_order_relaxed);
        sequence.store(count + 1, std::memory_order_relaxed);
        running.store(synth.running, std::memory_order_release);
        playingStep.store(synth.currentStep, std::memory_order_release);
        length.store(synth.sequenceLength, std::memory_order_release);
        recordStep.store(synth.recording ? stepToRecord : -1, std::memory_order_release);
        tempo.store(synth.tempo, std::memory_order_release);
        motionLanes.store(counts.motionLanes, std::memory_order_release);
        for (int s = 0; s < audio::kSequenceStepCount; ++s) {
            notes[s].store(synth.sequenceStep(s).note, std::memory_order_release);
            locks[s].store(counts.locks[s], std::memory_order_release);
        }
        sequence.store(count + 2, std::memory_order_release);
    }

    // Any thread.
    void read(instrument::PlayState& out) const {
        while (true) {
            const std::uint32_t before = sequence.load(std::memory_order_acquire);
            if (before % 2 != 0) continue;  // a publication is under way
            out.running = running.load(std::memory_order_acquire);
            out.playingStep = playingStep.load(std::memory_order_acquire);
            out.length = length.load(std::memory_order_acquire);
            out.recordStep = recordStep.load(std::memory_order_acquire);
            out.tempo = tempo.load(std::memory_order_acquire);
            out.motionLanes = motionLanes.load(std::memory_order_acquire);
            for (int s = 0; s < audio::kSequenceStepCount; ++s) {
                out.notes[std::size_t(s)] = notes[s].load(std::memory_order_acquire);
                out.locks[std::size_t(s)] = locks[s].load(std::memory_order_acquire);
            }
            if (sequence.load(std::memory_order_relaxed) == before) return;
        }
    }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<bool> running{false};
    std::atomic<std::int32_t> playingStep{-1};
    std::atomic<std::int32_t> length{16};
    std::atomic<std::int32_t> recordStep{-1};
    std::atomic<float> tempo{120.0f};
    std::atomic<std::int32_t> motionLanes{0};
    std::atomic<std::int32_t> locks[audio::kSequenceStepCount] = {};
    std::atomic<std::int32_t> notes[audio::kSequenceStepCount];
};

}  // namespace plugin
