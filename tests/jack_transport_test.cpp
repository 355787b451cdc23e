// The JACK transport as the program reads it: a query's fields in the follower's terms, and who
// runs the pattern (the rolling transport, else the panel) with the app's render in between.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/jack/jack_transport.h"
#include "tests/app_fixture.h"

namespace {

constexpr double kRate = 48000.0;

jack_position_t bbt(int bar, int beat, int tick, double bpm, float beatsPerBar = 4.0f,
                    float beatType = 4.0f) {
    jack_position_t position{};
    position.frame_rate = static_cast<jack_nframes_t>(kRate);
    position.frame = 96000;
    position.valid = JackPositionBBT;
    position.bar = bar;
    position.beat = beat;
    position.tick = tick;
    position.ticks_per_beat = 1920.0;
    position.beats_per_minute = bpm;
    position.beats_per_bar = beatsPerBar;
    position.beat_type = beatType;
    return position;
}

TEST(JackTransport, AQueryBecomesAReportCountedFromZero) {
    struct Case {
        const char* what;
        jack_transport_state_t state;
        jack_position_t position;
        double speed;
        bool hasBars;
        double bar, barBeat, bpm, beatsPerBar, beatUnit;
    };
    jack_position_t frameOnly{};
    frameOnly.frame = 4800;
    jack_position_t withOffset = bbt(3, 2, 0, 120.0);
    withOffset.valid = static_cast<jack_position_bits_t>(JackPositionBBT | JackBBTFrameOffset);
    withOffset.bbt_offset = 12000;  // a quarter of a second at 120 BPM: half a beat
    jack_position_t fineTick = bbt(1, 1, 0, 100.0);
    fineTick.valid = static_cast<jack_position_bits_t>(JackPositionBBT | JackTickDouble);
    fineTick.tick_double = 480.5;
    const Case cases[] = {
        {"rolling, bar 1 beat 1", JackTransportRolling, bbt(1, 1, 0, 90.0), 1, true, 0, 0, 90, 4,
         4},
        {"bar 5 beat 3 and a half in 6/8", JackTransportRolling, bbt(5, 3, 960, 140.0, 6, 8), 1,
         true, 4, 2.5, 140, 6, 8},
        {"stopped", JackTransportStopped, bbt(2, 4, 0, 120.0), 0, true, 1, 3, 120, 4, 4},
        {"waiting for slow clients", JackTransportStarting, bbt(1, 1, 0, 120.0), 0, true, 0, 0, 120,
         4, 4},
        {"the bar given a little before the cycle", JackTransportRolling, withOffset, 1, true, 2,
         1.5, 120, 4, 4},
        {"a tick of double resolution", JackTransportRolling, fineTick, 1, true, 0, 480.5 / 1920.0,
         100, 4, 4},
        {"no bar and beat: the frame only", JackTransportRolling, frameOnly, 1, false, 0, 0, 0, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const audio::TransportReport report = app::jackTransportReport(c.state, c.position);
        ASSERT_TRUE(report.speed.has_value());
        EXPECT_EQ(*report.speed, c.speed);
        ASSERT_TRUE(report.frame.has_value());
        EXPECT_EQ(*report.frame, static_cast<double>(c.position.frame));
        ASSERT_EQ(report.bar.has_value(), c.hasBars);
        EXPECT_FALSE(report.beat.has_value());  // the bar and the beat in it say where
        if (!c.hasBars) {
            EXPECT_FALSE(report.barBeat || report.beatsPerMinute || report.beatsPerBar ||
                         report.beatUnit);
            continue;
        }
        EXPECT_EQ(*report.bar, c.bar);
        EXPECT_NEAR(*report.barBeat, c.barBeat, 1e-9);
        EXPECT_EQ(*report.beatsPerMinute, c.bpm);
        EXPECT_EQ(*report.beatsPerBar, c.beatsPerBar);
        EXPECT_EQ(*report.beatUnit, c.beatUnit);
    }
}

TEST(JackTransport, LeftOutOrZeroFieldsStayOutOfTheReport) {
    jack_position_t position = bbt(0, 0, 0, 0.0, 0.0f, 0.0f);  // a timebase that filled nothing
    const audio::TransportReport report = app::jackTransportReport(JackTransportRolling, position);
    EXPECT_FALSE(report.bar || report.barBeat || report.beatsPerMinute || report.beatsPerBar ||
                 report.beatUnit);
    EXPECT_TRUE(report.frame.has_value());
}

// Renders the app's audio as the JACK process callback does: the transport taken at the start
// of each 256-frame cycle, the sequencer steered by it while it rolls.
struct Cycle {
    std::unique_ptr<app::VaApp> app = makeApp();
    app::JackTransportLead lead{kRate};
    std::vector<float> buffer = std::vector<float>(2 * 256);
    void run(jack_transport_state_t state, const jack_position_t& position) {
        lead.take(state, position, app->synth);
        app->renderAudio(buffer.data(), 256, lead.leader());
    }
};

TEST(JackTransport, ThePanelRunsThePatternUntilTheTransportRollsAndAgainAfterItStops) {
    Cycle cycle;
    auto& synth = cycle.app->synth;
    synth.setSequenceTempo(100.0f);
    const jack_position_t standing = bbt(1, 1, 0, 132.0);
    // Never rolled: RUN on the panel runs and stops the pattern at the performance's tempo.
    cycle.run(JackTransportStopped, standing);
    EXPECT_FALSE(synth.running);
    synth.setSequencerRunning(true);
    for (int i = 0; i < 4; ++i)
        cycle.run(JackTransportStopped, standing);
    EXPECT_TRUE(synth.running);
    EXPECT_EQ(cycle.lead.leader(), nullptr);
    EXPECT_FLOAT_EQ(synth.tempo, 100.0f);
    synth.setSequencerRunning(false);

    // Rolling: the transport starts the pattern at its tempo; RUN does not stop it.
    cycle.run(JackTransportRolling, bbt(1, 1, 0, 132.0));
    EXPECT_NE(cycle.lead.leader(), nullptr);
    EXPECT_TRUE(synth.running);
    EXPECT_FLOAT_EQ(synth.tempo, 132.0f);
    synth.setSequencerRunning(false);
    cycle.run(JackTransportRolling, bbt(1, 1, 256 * 1920 * 132 / 60 / 48000, 132.0));
    EXPECT_TRUE(synth.running);

    // Stopped: the pattern stops with it, the performance's tempo returns, the panel leads.
    cycle.run(JackTransportStopped, bbt(1, 1, 0, 132.0));
    EXPECT_FALSE(synth.running);
    EXPECT_EQ(cycle.lead.leader(), nullptr);
    EXPECT_FLOAT_EQ(synth.tempo, 100.0f);
    synth.setSequencerRunning(true);
    for (int i = 0; i < 4; ++i)
        cycle.run(JackTransportStopped, bbt(1, 1, 0, 132.0));
    EXPECT_TRUE(synth.running);
}

// At 120 BPM a step (a sixteenth) lasts 6000 frames: rolling from bar 2 beat 2, the pattern
// plays step 5 first and moves to step 6 on the frame the song reaches it, inside a cycle.
TEST(JackTransport, StepsFallOnTheSongsSixteenthsWhileItRolls) {
    Cycle cycle;
    auto& synth = cycle.app->synth;
    jack_position_t position = bbt(2, 2, 0, 120.0);
    cycle.run(JackTransportRolling, position);
    EXPECT_EQ(synth.currentStep, 4);
    int stepAt = -1;
    double untilNext = 0.0;
    for (int frame = 256; frame < 12000 && stepAt < 0; frame += 256) {
        const int tick = static_cast<int>(std::lround(frame / 12.5));  // 1920 ticks a beat
        position = bbt(2, 2, tick, 120.0);
        position.frame = 96000 + frame;
        cycle.run(JackTransportRolling, position);
        if (synth.currentStep == 5) {
            stepAt = frame;
            untilNext = synth.samplesUntilNextStep();
        }
    }
    // In the cycle that holds frame 6000, 144 frames before its end.
    EXPECT_EQ(stepAt, 6000 / 256 * 256);
    EXPECT_NEAR(untilNext, 6000.0 - 144.0, 2.0);
}

}  // namespace
