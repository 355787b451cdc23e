// Placing the sequencer's steps on the song's grid.
#include "audio/transport_follower.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// The tempos a song is followed at, in quarter notes per minute: those of every host's tempo
// control. A song outside the sequencer's own 30..300 still places the steps on its grid, as its
// positions come every block; only a host's absurd numbers meet these bounds, which keep a step
// longer than a few blocks at any rate (at the fastest, 15 ms).
constexpr double kSlowestTempo = 1.0;
constexpr double kFastestTempo = 1000.0;
// Steps into the song as far as a double resolves a position to a frame within the longest step
// (a half second at 30 BPM) at the highest rate; at 300 BPM the song would have run for years.
constexpr double kFarthestStep = 4294967296.0;

// A step of the song as a step of the pattern.
int wrap(double step, int length) {
    const double within = std::fmod(step, static_cast<double>(length));
    if (!std::isfinite(within)) return 0;
    const int index = static_cast<int>(within < 0.0 ? within + length : within);
    return std::clamp(index, 0, length - 1);
}

bool given(const std::optional<double>& field, double& value) {
    if (!field || !std::isfinite(*field)) return false;
    value = *field;
    return true;
}

}  // namespace

TransportFollower::TransportFollower(double rate) : sampleRate(rate) {}

void TransportFollower::take(const TransportReport& report, float ownTempo) {
    if (!heard) beatsPerMinute = ownTempo;
    heard = true;
    double value = 0.0;
    if (given(report.beatsPerMinute, value) && value > 0.0) beatsPerMinute = value;
    if (given(report.beatUnit, value) && value >= 1.0) beatUnit = value;
    if (given(report.beatsPerBar, value) && value > 0.0) beatsPerBar = value;
    if (given(report.speed, value)) speed = value;

    double barNumber = 0.0;
    double frameNumber = 0.0;
    double position = beats;
    if (given(report.barBeat, value)) {
        if (!given(report.bar, barNumber)) barNumber = std::floor(beats / beatsPerBar);
        position = barNumber * beatsPerBar + value;
    } else if (given(report.beat, value)) {
        position = value;
    } else if (given(report.frame, frameNumber)) {
        position = frameNumber / sampleRate * beatsPerMinute / 60.0;
    }
    // A position this far into the song no longer tells where in a step it is (nor a host's
    // absurd numbers anything): it is not believed, and the position carried forward stays.
    if (std::fabs(position * stepsPerBeat()) <= kFarthestStep) beats = position;
}

double TransportFollower::followedBeatsPerMinute() const {
    const double quarters = beatsPerMinute * speed * 4.0 / beatUnit;
    if (quarters < kSlowestTempo) return kSlowestTempo * beatUnit / 4.0;
    if (quarters > kFastestTempo) return kFastestTempo * beatUnit / 4.0;
    return beatsPerMinute * speed;
}

bool TransportFollower::rolling() const {
    return heard && speed > 0.0 && beatsPerMinute > 0.0;
}

std::uint32_t TransportFollower::steer(VirtualAnalogSynth& synth, std::uint32_t wanted) {
    if (!rolling()) {
        if (synth.running) synth.setSequencerRunning(false);
        return wanted;
    }
    synth.setSequenceTempo(static_cast<float>(sequencerTempo()));
    const double framesPerStep = sampleRate * 15.0 / sequencerTempo();
    const int length = synth.sequenceLength;
    const double step = beats * stepsPerBeat();

    // The coming boundary; one that passed less than a frame ago still counts as coming, so its
    // step starts now rather than being skipped.
    double next = std::ceil(step - 1.0 / framesPerStep);
    double until = std::max(0.0, (next - step) * framesPerStep);
    if (synth.running && synth.currentStep == wrap(next, length) && until <= 1.0) {
        // The engine started that step a fraction of a frame early: it is the one playing.
        next += 1.0;
        until += framesPerStep;
    }
    synth.alignSequencer(wrap(next, length), until);
    const double check = std::floor(until) + 1.0;
    return check < wanted ? static_cast<std::uint32_t>(check) : wanted;
}

void TransportFollower::advance(std::uint32_t frames) {
    if (rolling()) beats += frames * followedBeatsPerMinute() / 60.0 / sampleRate;
}

}  // namespace audio
