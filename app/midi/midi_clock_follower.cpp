// Following an outside MIDI clock on the audio thread: transport messages, step starts placed to
// the frame, and the tempo measured by a least-squares line through the recent ticks, which
// averages out the jitter of single ticks.
#include "app/midi/midi_clock_follower.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

using Kind = midi::MidiClockMessage::Kind;

// A tick this many times later than the measured interval starts a new measurement: the clock
// paused. Ticks that come early or bunched up (a JACK period is 5.3 ms against 16.7 ms between
// ticks at 150 BPM, and a busy server delivers late ticks together) stay in the window, whose
// straight line averages them out; tempo changes pass through the window within four beats.
constexpr double kPauseRatio = 8.0;
// The tempo is taken from a beat of ticks on; until then the one measured before holds.
constexpr int kMinimumTicksForTempo = 24;
// Song positions are counted modulo a multiple of every pattern length (16, 32, 48, 64 steps).
constexpr std::int64_t kStepCycle = 192;

}  // namespace

void MidiClockFollower::receive(const midi::MidiClockMessage& message,
                                audio::VirtualAnalogSynth& synth, std::int64_t now,
                                std::uint64_t frames) {
    active = true;
    lastMessage = message.nanoseconds;
    switch (message.kind) {
        case Kind::Tick:
            tick(message.nanoseconds, synth, now, frames);
            break;
        case Kind::Start:
            nextTickPosition = 0;
            [[fallthrough]];
        case Kind::Continue:
            // From the next tick on; a sequencer running on its own stops until then.
            transport = true;
            engineStarted = false;
            pendingCount = 0;
            stopRequested = true;
            break;
        case Kind::Stop:
            transport = false;
            engineStarted = false;
            pendingCount = 0;
            stopRequested = true;
            break;
        case Kind::SongPosition:
            nextTickPosition = static_cast<std::int64_t>(message.songPosition) * kTicksPerStep;
            pendingCount = 0;
            break;
    }
}

void MidiClockFollower::tick(std::int64_t at, audio::VirtualAnalogSynth& synth, std::int64_t now,
                             std::uint64_t frames) {
    measure(at);
    if (tickCount >= kMinimumTicksForTempo) synth.setSequenceTempo(static_cast<float>(tempo));
    if (!transport) return;  // the song position stands still while stopped
    const std::int64_t position = nextTickPosition++;
    if (position % kTicksPerStep != 0) return;
    // The tick is heard one buffer after it arrived: where that falls among the frames of this
    // render (or a later one, when callbacks bunch up).
    const double rate = static_cast<double>(synth.outputSampleRate());
    const double sinceArrival = static_cast<double>(now - at) * 1e-9 * rate;
    if (pendingCount == kMaxPendingSteps) {
        std::copy(pending + 1, pending + kMaxPendingSteps, pending);
        --pendingCount;
    }
    pending[pendingCount++] = {static_cast<int>((position / kTicksPerStep) % kStepCycle),
                               static_cast<double>(renderedFrames + frames) - sinceArrival};
}

void MidiClockFollower::measure(std::int64_t at) {
    if (tickCount > 0) {
        const double interval = static_cast<double>(at - tickTimes[tickCount - 1]);
        const double expected = tempo > 0.0 ? 60e9 / (tempo * kTicksPerQuarter) : interval;
        if (interval < 0.0 || interval > kPauseRatio * expected) tickCount = 0;
    }
    if (tickCount == kTempoWindow) {
        std::copy(tickTimes + 1, tickTimes + kTempoWindow, tickTimes);
        --tickCount;
    }
    tickTimes[tickCount++] = at;
    if (tickCount < 2) return;
    // Slope of arrival time over tick number, relative to the first tick to keep precision.
    const double n = tickCount;
    double sumX = 0.0;
    double sumY = 0.0;
    double sumXY = 0.0;
    double sumXX = 0.0;
    for (int i = 0; i < tickCount; ++i) {
        const double y = static_cast<double>(tickTimes[i] - tickTimes[0]);
        sumX += i;
        sumY += y;
        sumXY += i * y;
        sumXX += static_cast<double>(i) * i;
    }
    const double slope = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
    if (slope > 0.0) tempo = 60e9 / (slope * kTicksPerQuarter);
}

void MidiClockFollower::beforeRender(audio::VirtualAnalogSynth& synth, std::int64_t now,
                                     std::uint64_t frames) {
    if (active && now - lastMessage > kTimeoutNanoseconds) {
        // The clock has gone: whatever runs goes on by the sequencer's own clock.
        active = false;
        transport = false;
        pendingCount = 0;
        tickCount = 0;
    }
    if (stopRequested) {
        stopRequested = false;
        synth.setSequencerRunning(false);
    }
    if (!transport) return;
    if (engineStarted && !synth.running) {
        transport = false;  // stopped on the panel: it stays so until the next Start or Continue
        pendingCount = 0;
        return;
    }
    const double start = static_cast<double>(renderedFrames);
    const double end = start + static_cast<double>(frames);
    // After a stall, a step more than a step late is skipped for the one after it; one that is
    // less late still plays, at the start of this render.
    const double stepFrames = static_cast<double>(synth.outputSampleRate()) * 15.0 / synth.tempo;
    int stale = 0;
    while (stale + 1 < pendingCount && pending[stale].frame < start - stepFrames)
        ++stale;
    std::copy(pending + stale, pending + pendingCount, pending);
    pendingCount -= stale;
    if (pendingCount > 0 && pending[0].frame < end) {
        const StepStart next = pending[0];
        std::copy(pending + 1, pending + pendingCount, pending);
        --pendingCount;
        engineStarted = true;
        synth.alignSequencer(next.step, std::max(0.0, next.frame - start));
        alignedStep = next.step % synth.sequenceLength;
    } else if (engineStarted && synth.currentStep == alignedStep &&
               synth.samplesUntilNextStep() < static_cast<double>(frames)) {
        // The step the clock placed plays, and the next tick has not come: the step goes on
        // past its measured length rather than the sequencer running ahead.
        synth.alignSequencer(synth.currentStep + 1, static_cast<double>(frames));
    }
}

}  // namespace app
