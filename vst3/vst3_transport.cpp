// Reading v3_process_context: the tempo and positions in quarter notes, turned into beats of the
// signature's unit (a context without a signature is taken as being in quarters), and only the
// fields its state flags vouch for.
#include "vst3/vst3_transport.h"

#include <cmath>

namespace vst3 {

audio::TransportReport transportReport(const v3_process_context& context) {
    audio::TransportReport report;
    const std::uint32_t state = context.state;
    report.speed = (state & V3_PROCESS_CTX_PLAYING) != 0 ? 1.0 : 0.0;
    double beatsPerQuarter = 1.0;
    double beatsPerBar = 4.0;
    if ((state & V3_PROCESS_CTX_TIME_SIG_VALID) != 0 && context.time_sig_numerator > 0 &&
        context.time_sig_denom > 0) {
        beatsPerBar = context.time_sig_numerator;
        report.beatsPerBar = beatsPerBar;
        report.beatUnit = context.time_sig_denom;
        beatsPerQuarter = context.time_sig_denom / 4.0;
    }
    // The host's tempo counts quarter notes; the follower's counts beats of the signature's unit.
    if ((state & V3_PROCESS_CTX_TEMPO_VALID) != 0)
        report.beatsPerMinute = context.bpm * beatsPerQuarter;
    if ((state & V3_PROCESS_CTX_PROJECT_TIME_VALID) != 0) {
        const double beats = context.project_time_quarters * beatsPerQuarter;
        report.beat = beats;
        if ((state & V3_PROCESS_CTX_BAR_POSITION_VALID) != 0) {
            // The bar's start, counted in bars of the present signature.
            const double barStart = context.bar_position_quarters * beatsPerQuarter;
            report.bar = std::floor(barStart / beatsPerBar + 0.5);
            report.barBeat = beats - barStart;
        }
    } else {
        report.frame = static_cast<double>(context.project_time_in_samples);
    }
    return report;
}

}  // namespace vst3
