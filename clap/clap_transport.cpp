// Reading clap_event_transport: fixed-point positions, and only the fields its flags vouch for.
#include "clap/clap_transport.h"

namespace clap {

namespace {

double beatsOf(clap_beattime time) {
    // Both sides become double before the division, so the fraction survives; whole-number
    // division would turn half a beat into zero.
    return double(time) / double(CLAP_BEATTIME_FACTOR);
}

double secondsOf(clap_sectime time) {
    return double(time) / double(CLAP_SECTIME_FACTOR);
}

}  // namespace

audio::TransportReport transportReport(const clap_event_transport_t& transport, double sampleRate) {
    audio::TransportReport report;
    const std::uint32_t flags = transport.flags;
    report.speed = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0 ? 1.0 : 0.0;
    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0) report.beatsPerMinute = transport.tempo;
    // Numerator and denominator are taken as a pair or not at all, so a zero in either leaves both
    // fields as the report started.
    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && transport.tsig_num > 0 &&
        transport.tsig_denom > 0) {
        report.beatsPerBar = transport.tsig_num;
        report.beatUnit = transport.tsig_denom;
    }
    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0) {
        report.beat = beatsOf(transport.song_pos_beats);
        report.bar = transport.bar_number;
        // Subtracted as doubles: a host's extreme values cannot overflow.
        report.barBeat = beatsOf(transport.song_pos_beats) - beatsOf(transport.bar_start);
    } else if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0) {
        // Seconds serve just when the host gives no beats; the position becomes frames at the
        // caller's rate, so 2.5 s at 48000 Hz is frame 120000.
        report.frame = secondsOf(transport.song_pos_seconds) * sampleRate;
    }
    return report;
}

}  // namespace clap
