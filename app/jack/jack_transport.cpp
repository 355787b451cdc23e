// Reading the JACK transport into the follower's report, and handing the pattern between the
// transport and the panel.
#include "app/jack/jack_transport.h"

namespace app {

audio::TransportReport jackTransportReport(jack_transport_state_t state,
                                           const jack_position_t& position) {
    audio::TransportReport report;
    report.speed = state == JackTransportRolling ? 1.0 : 0.0;
    report.frame = static_cast<double>(position.frame);
    if ((position.valid & JackPositionBBT) == 0) return report;
    // A timebase client fills these; zeros (a client that left a field out) count as missing.
    if (position.beats_per_minute > 0.0) report.beatsPerMinute = position.beats_per_minute;
    if (position.beats_per_bar > 0.0f) report.beatsPerBar = position.beats_per_bar;
    if (position.beat_type > 0.0f) report.beatUnit = position.beat_type;
    if (position.bar < 1 || position.beat < 1) return report;
    double beat = position.beat - 1;
    const double tick =
        (position.valid & JackTickDouble) != 0 ? position.tick_double : position.tick;
    if (position.ticks_per_beat > 0.0 && tick >= 0.0) beat += tick / position.ticks_per_beat;
    // The bar and beat may describe a moment a few frames before the cycle starts.
    if ((position.valid & JackBBTFrameOffset) != 0 && position.bbt_offset > 0 &&
        position.frame_rate > 0 && position.beats_per_minute > 0.0) {
        beat += position.bbt_offset * position.beats_per_minute / 60.0 / position.frame_rate;
    }
    report.bar = static_cast<double>(position.bar - 1);
    report.barBeat = beat;
    return report;
}

JackTransportLead::JackTransportLead(double rate) : sampleRate(rate), follower(rate) {}

void JackTransportLead::take(jack_transport_state_t state, const jack_position_t& position,
                             audio::VirtualAnalogSynth& synth) {
    const bool rollsNow = state == JackTransportRolling;
    if (!rollsNow && !rolling) return;  // the panel leads; the transport stands
    if (rollsNow && !rolling) {
        // A fresh follower: until the transport names a tempo, the performance's counts.
        ownTempo = synth.tempo;
        follower = audio::TransportFollower(sampleRate);
    }
    follower.take(jackTransportReport(state, position), ownTempo);
    rolling = rollsNow;
    if (!rolling) {
        follower.steer(synth, 1);  // stops the pattern
        synth.setSequenceTempo(ownTempo);
    }
}

}  // namespace app
