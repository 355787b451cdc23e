// Following an outside MIDI clock: Start, Continue, Stop, song position and 24 clock ticks per
// quarter note drive the sequencer, six ticks to a step. Runs on the audio thread, before each
// render: every tick is placed in the output one buffer after it arrived, so a step starts on the
// frame that matches its tick (the constant latency of one buffer), not on the next frame drawn.
// The tempo is measured from the ticks for the sequencer's gate, motion and readout.
#pragma once

#include <cstdint>

#include "audio/virtual_analog_synth.h"
#include "midi/midi_service.h"

namespace app {

class MidiClockFollower {
public:
    static constexpr int kTicksPerStep = 6;
    static constexpr int kTicksPerQuarter = 24;
    // Without any clock message for this long the sequencer runs on its own clock again.
    static constexpr std::int64_t kTimeoutNanoseconds = 2'000'000'000;
    // Ticks the tempo is measured over (four quarter notes).
    static constexpr int kTempoWindow = 96;

    // One message, in arrival order, taken at the start of a render that begins at `now` and
    // lasts `frames` frames. Real-time safe, like everything here.
    void receive(const midi::MidiClockMessage& message, audio::VirtualAnalogSynth& synth,
                 std::int64_t now, std::uint64_t frames);
    // After the messages: applies the step that falls into this render, or keeps the sequencer
    // from starting its next step by itself while the outside clock leads it.
    void beforeRender(audio::VirtualAnalogSynth& synth, std::int64_t now, std::uint64_t frames);
    void afterRender(std::uint64_t frames) { renderedFrames += frames; }

    // A clock or transport message arrived within the time-out.
    bool following() const { return active; }
    // Started or continued from outside, and not stopped since.
    bool transportRunning() const { return transport; }
    // Beats per minute measured from the ticks, 0 before there are any.
    double measuredTempo() const { return tempo; }

private:
    void tick(std::int64_t at, audio::VirtualAnalogSynth& synth, std::int64_t now,
              std::uint64_t frames);
    void measure(std::int64_t at);

    bool active = false;
    bool transport = false;
    bool engineStarted = false;         // the sequencer has been started by a tick since Start
    bool stopRequested = false;         // a Stop or Start to apply before the render
    std::int64_t lastMessage = 0;       // arrival of the latest message
    std::int64_t nextTickPosition = 0;  // in ticks from the song's start
    std::uint64_t renderedFrames = 0;
    // Step starts the clock asked for and that are still to come, oldest first, in frames from
    // the first render. More than one waits only when the audio thread has stalled.
    struct StepStart {
        int step;
        double frame;
    };
    static constexpr int kMaxPendingSteps = 8;
    StepStart pending[kMaxPendingSteps] = {};
    int pendingCount = 0;
    int alignedStep = -1;  // the step last placed, as the sequencer numbers it
    // Recent tick arrivals, oldest first, for the tempo.
    std::int64_t tickTimes[kTempoWindow] = {};
    int tickCount = 0;
    double tempo = 0.0;
};

}  // namespace app
