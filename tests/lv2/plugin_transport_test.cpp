// The sequencer in the song: with the host's transport the pattern runs while the host rolls, at
// the host's tempo, step 1 on the bar; it stops with the host and follows tempo changes. While the
// host stands, or in a host without a transport, the run switch plays it at the performance's own
// tempo.
#include <cmath>

#include "tests/lv2/plugin_fixture.h"

namespace {

using lv2test::onsetAfter;
using lv2test::PluginInstance;
using lv2test::Position;
using lv2test::world;

constexpr double kRate = 48000.0;

// Notes only on steps 1 and 9 of 16, short and clean, so each onset stands out of silence.
void loadTwoNotePattern(PluginInstance& plugin, float tempo = 90.0f) {
    auto synth = probe::makeSynth();
    lv2test::setCleanSine(*synth);
    synth->setSequenceTempo(tempo);
    synth->setSequenceStepNote(0, 81, 100);
    synth->setSequenceStepNote(8, 76, 100);
    ASSERT_EQ(plugin.restoreText(lv2test::patchText(*synth, "TWO")), LV2_STATE_SUCCESS);
}

// Onsets of notes after silence, with the pitch heard just after each.
struct Onset {
    long frame;
    double hz;
};

std::vector<Onset> onsets(const std::vector<float>& signal) {
    std::vector<Onset> found;
    std::size_t from = 0;
    while (true) {
        const long at = onsetAfter(signal, from, 0.0f);  // silence is exactly zero
        if (at < 0) break;
        const std::size_t length = std::min<std::size_t>(2400, signal.size() - std::size_t(at));
        found.push_back(
            {at, probe::zeroCrossingHz(lv2test::segment(signal, std::size_t(at), length), kRate)});
        // Past the note: the next stretch of silence (a few hundred frames of zeros).
        std::size_t i = std::size_t(at);
        std::size_t quiet = 0;
        while (i < signal.size() && quiet < 200) {
            quiet = signal[i] == 0.0f ? quiet + 1 : 0;
            ++i;
        }
        from = i;
    }
    return found;
}

constexpr double kHighHz = 880.0;  // note 81, step 1
constexpr double kLowHz = 659.26;  // note 76, step 9

TEST(PluginTransport, StepsFollowTheHostTempoWithStepOneOnTheBar) {
    PluginInstance plugin(world(), kRate);
    loadTwoNotePattern(plugin);
    plugin.position(0, {.beatsPerMinute = 150.0,
                        .speed = 1.0,
                        .bar = 0,
                        .barBeat = 0.0,
                        .beatsPerBar = 4.0,
                        .beatUnit = 4});
    plugin.play(long(kRate * 4.5), 333);
    const double step = kRate * 15.0 / 150.0;  // 4800 frames
    const std::vector<Onset> heard = onsets(plugin.left);
    ASSERT_GE(heard.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(heard[i].frame, long(i) * 8 * step, 2) << i;
        EXPECT_NEAR(heard[i].hz, i % 2 == 0 ? kHighHz : kLowHz, 3.0) << i;
    }
    // The editor is told the tempo it plays at: the host's, not the performance's 90.
    EXPECT_DOUBLE_EQ(plugin.reportedDouble("tempo"), 150.0);
}

// Hosts that send their position with every block, in single precision as most do, are heard
// exactly as one that sends it once: no step twice, none lost.
TEST(PluginTransport, APositionInEveryBlockChangesNothing) {
    PluginInstance once(world(), kRate);
    PluginInstance everyBlock(world(), kRate);
    loadTwoNotePattern(once);
    loadTwoNotePattern(everyBlock);
    once.position(0, {.beatsPerMinute = 150.0, .speed = 1.0, .bar = 0, .barBeat = 0.0});
    const double beatsPerFrame = 150.0 / 60.0 / kRate;
    for (std::uint64_t frame = 0; frame < std::uint64_t(kRate * 4.5); frame += 256) {
        const double beats = double(frame) * beatsPerFrame;
        everyBlock.position(frame, {.beatsPerMinute = 150.0,
                                    .speed = 1.0,
                                    .bar = std::int64_t(beats / 4.0),
                                    .barBeat = std::fmod(beats, 4.0)});
    }
    once.play(long(kRate * 4.5));
    everyBlock.play(long(kRate * 4.5));
    const std::vector<Onset> expected = onsets(once.left);
    const std::vector<Onset> heard = onsets(everyBlock.left);
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].frame, expected[i].frame, 1) << i;
        EXPECT_NEAR(heard[i].hz, expected[i].hz, 1.0) << i;
    }
}

// A host that jumps (a loop, a click in the timeline) is followed from where it lands.
TEST(PluginTransport, AJumpInTheSongIsFollowedFromWhereItLands) {
    PluginInstance plugin(world(), kRate);
    loadTwoNotePattern(plugin);
    plugin.position(0, {.beatsPerMinute = 120.0, .speed = 1.0, .bar = 0, .barBeat = 0.0});
    const std::uint64_t jump = 6 * 6000 + 1234;  // inside step 7, back to bar 1 beat 1
    plugin.position(jump, {.beatsPerMinute = 120.0, .speed = 1.0, .bar = 0, .barBeat = 0.0});
    plugin.play(jump + 10 * 6000);
    const std::vector<Onset> heard = onsets(plugin.left);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NEAR(heard[0].frame, 0, 1);
    EXPECT_NEAR(heard[1].frame, long(jump), 1);
    EXPECT_NEAR(heard[1].hz, kHighHz, 3.0);
    EXPECT_NEAR(heard[2].frame, long(jump) + 8 * 6000, 1);
}

TEST(PluginTransport, StartingInsideABarWaitsForTheGrid) {
    // Bar 3 (0-based 2), beat 2 of 4/4 at 120 BPM: step 5 of the bar plays now, so the next note
    // is step 9's, four steps on, and step 1 comes with the next bar.
    PluginInstance plugin(world(), kRate);
    loadTwoNotePattern(plugin);
    plugin.play(1000);
    plugin.position(1000, {.beatsPerMinute = 120.0,
                           .speed = 1.0,
                           .bar = 2,
                           .barBeat = 1.0,
                           .beatsPerBar = 4.0,
                           .beatUnit = 4});
    plugin.play(long(kRate * 3));
    const double step = kRate * 15.0 / 120.0;  // 6000 frames
    const std::vector<Onset> heard = onsets(plugin.left);
    ASSERT_GE(heard.size(), 3u);
    EXPECT_NEAR(heard[0].frame, 1000 + 4 * step, 2);
    EXPECT_NEAR(heard[0].hz, kLowHz, 3.0);
    EXPECT_NEAR(heard[1].frame, 1000 + 12 * step, 2);
    EXPECT_NEAR(heard[1].hz, kHighHz, 3.0);
    EXPECT_NEAR(heard[2].frame, 1000 + 20 * step, 2);

    // 6/8 at 180 eighths a minute: a bar is twelve sixteenth steps, so from bar 2 (step 12 of the
    // song) the pattern's step 1 comes four steps on and its step 9 twelve steps on.
    PluginInstance compound(world(), kRate);
    loadTwoNotePattern(compound);
    compound.position(0, {.beatsPerMinute = 180.0,
                          .speed = 1.0,
                          .bar = 1,
                          .barBeat = 0.0,
                          .beatsPerBar = 6.0,
                          .beatUnit = 8});
    compound.play(long(kRate * 3));
    const double eighthStep = kRate * 60.0 / 180.0 / 2.0;  // a sixteenth at 180 eighths a minute
    const std::vector<Onset> compoundHeard = onsets(compound.left);
    ASSERT_GE(compoundHeard.size(), 2u);
    EXPECT_NEAR(compoundHeard[0].frame, 4 * eighthStep, 2);
    EXPECT_NEAR(compoundHeard[0].hz, kHighHz, 3.0);
    EXPECT_NEAR(compoundHeard[1].frame, 12 * eighthStep, 2);
    EXPECT_NEAR(compoundHeard[1].hz, kLowHz, 3.0);
}

TEST(PluginTransport, TheSequencerStopsWithTheHostAndFollowsTempoChanges) {
    PluginInstance plugin(world(), kRate);
    loadTwoNotePattern(plugin);
    plugin.position(0, {.beatsPerMinute = 120.0, .speed = 0.0, .bar = 0, .barBeat = 0.0});
    plugin.play(24000);
    EXPECT_EQ(probe::peak(plugin.left), 0.0) << "the host stands and the run switch is off";

    // Rolling from bar 1, then at bar 2 the tempo drops to 60 BPM, then the host stops in the
    // middle of a note.
    plugin.position(24000, {.beatsPerMinute = 120.0, .speed = 1.0, .bar = 0, .barBeat = 0.0});
    const std::uint64_t bar2 = 24000 + 16 * 6000;
    plugin.position(bar2, {.beatsPerMinute = 60.0, .speed = 1.0, .bar = 1, .barBeat = 0.0});
    const std::uint64_t stop = bar2 + 8 * 12000 + 3000;
    plugin.position(stop, {.speed = 0.0});
    plugin.play(stop + 96000 - plugin.framesPlayed());

    const std::vector<Onset> heard = onsets(plugin.left);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_NEAR(heard[0].frame, 24000, 2);
    EXPECT_NEAR(heard[1].frame, 24000 + 8 * 6000, 2);
    EXPECT_NEAR(heard[2].frame, long(bar2), 2);
    EXPECT_NEAR(heard[3].frame, long(bar2) + 8 * 12000, 2);
    // The note held when the host stopped was released: silence soon after.
    EXPECT_EQ(probe::peak(lv2test::segment(plugin.left, stop + 2400, 48000)), 0.0);
}

TEST(PluginTransport, WithoutATransportTheRunSwitchPlaysAtThePerformancesTempo) {
    PluginInstance plugin(world(), kRate);
    loadTwoNotePattern(plugin, 90.0f);
    plugin.play(5000);
    EXPECT_EQ(probe::peak(plugin.left), 0.0);
    plugin.setControl("sequencer_run", 1.0f);
    plugin.play(long(kRate * 3));
    plugin.setControl("sequencer_run", 0.0f);
    plugin.play(long(kRate * 2));
    const double step = kRate * 15.0 / 90.0;  // 8000 frames
    const std::vector<Onset> heard = onsets(plugin.left);
    ASSERT_EQ(heard.size(), 3u);  // steps 1, 9 and 1 again within three seconds
    EXPECT_NEAR(heard[0].frame, 5000, 2);
    EXPECT_NEAR(heard[1].frame, 5000 + 8 * step, 2);
    EXPECT_NEAR(heard[2].frame, 5000 + 16 * step, 2);

    // A host that tells only the frame and the speed: the performance's tempo in 4/4 from frame 0.
    PluginInstance frames(world(), kRate);
    loadTwoNotePattern(frames, 90.0f);
    frames.position(0, {.speed = 1.0, .frame = 4000});
    frames.play(long(kRate * 2));
    const std::vector<Onset> framed = onsets(frames.left);
    ASSERT_GE(framed.size(), 1u);
    EXPECT_NEAR(framed[0].frame, 8 * step - 4000, 2);
    EXPECT_NEAR(framed[0].hz, kLowHz, 3.0);
}

// While the song stands, the run switch plays the pattern at the performance's own 90 BPM (8000
// frames a step), as RUN does while JACK's transport stands; when the song rolls, the pattern
// follows its 150 BPM (4800 frames a step) and bars; when the song stops with the switch still
// on, the pattern goes on at its own tempo from where the song left it, until the switch is off.
TEST(PluginTransport, WhileTheHostStandsTheRunSwitchPlaysAtThePerformancesTempo) {
    PluginInstance plugin(world(), kRate);
    loadTwoNotePattern(plugin, 90.0f);
    plugin.position(0, {.beatsPerMinute = 150.0, .speed = 0.0, .bar = 0, .barBeat = 0.0});
    plugin.play(5000);
    plugin.setControl("sequencer_run", 1.0f);
    plugin.play(95000);
    // Rolling from bar 2, beat 2: step 5 of the pattern plays now, step 9 four steps on.
    const std::uint64_t roll = plugin.framesPlayed();
    plugin.position(roll, {.beatsPerMinute = 150.0, .speed = 1.0, .bar = 1, .barBeat = 1.0});
    plugin.play(16 * 4800);
    const std::uint64_t stop = plugin.framesPlayed();  // on the boundary of step 5 again
    plugin.position(stop, {.speed = 0.0});
    plugin.play(14 * 8000);
    plugin.setControl("sequencer_run", 0.0f);
    const std::uint64_t off = plugin.framesPlayed();
    plugin.play(48000);

    const std::vector<Onset> heard = onsets(plugin.left);
    const Onset expected[] = {{5000, kHighHz},                    // step 1 at the switch
                              {5000 + 8 * 8000, kLowHz},          // step 9, its own tempo
                              {long(roll) + 4 * 4800, kLowHz},    // step 9 on the song's grid
                              {long(roll) + 12 * 4800, kHighHz},  // step 1 on the next bar
                              {long(stop) + 4 * 8000, kLowHz},    // its own tempo again
                              {long(stop) + 12 * 8000, kHighHz}};
    ASSERT_EQ(heard.size(), std::size(expected));
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].frame, expected[i].frame, 2) << i;
        EXPECT_NEAR(heard[i].hz, expected[i].hz, 3.0) << i;
    }
    EXPECT_EQ(probe::peak(lv2test::segment(plugin.left, off + 4800, 48000 - 4800)), 0.0)
        << "the switch is off";
}

// The Pattern control while the song rolls at 150 BPM (steps of 4800 frames): Off mutes the
// pattern at once and the song's notes stop; Follow Host brings it back on the song's grid; Free
// Run plays it from the run switch at the performance's own 90 BPM (8000 frames a step), whatever
// the song does, and stops with the switch.
TEST(PluginTransport, ThePatternControlMutesFollowsOrRunsFree) {
    constexpr float kFollowHost = 0.0f;
    constexpr float kFreeRun = 1.0f;
    constexpr float kOff = 2.0f;
    PluginInstance plugin(world(), kRate);
    loadTwoNotePattern(plugin, 90.0f);
    plugin.position(0, {.beatsPerMinute = 150.0, .speed = 1.0, .bar = 0, .barBeat = 0.0});
    const std::uint64_t bar = 16 * 4800;
    plugin.play(bar);  // bar 1: steps 1 and 9 on the song's grid
    plugin.setControl("pattern", kOff);
    plugin.play(2 * bar);  // bars 2 and 3: silent though the song rolls
    plugin.setControl("pattern", kFollowHost);
    plugin.play(bar);  // bar 4 on the grid again
    const std::vector<Onset> followed = onsets(plugin.left);
    ASSERT_EQ(followed.size(), 4u);
    EXPECT_NEAR(followed[0].frame, 0, 2);
    EXPECT_NEAR(followed[1].frame, 8 * 4800, 2);
    EXPECT_NEAR(followed[2].frame, long(3 * bar), 2);
    EXPECT_NEAR(followed[3].frame, long(3 * bar + 8 * 4800), 2);

    // Free Run: nothing until the run switch, then the performance's tempo from where it starts.
    PluginInstance free(world(), kRate);
    loadTwoNotePattern(free, 90.0f);
    free.setControl("pattern", kFreeRun);
    free.position(0, {.beatsPerMinute = 150.0, .speed = 1.0, .bar = 0, .barBeat = 0.0});
    free.play(10000);
    EXPECT_EQ(probe::peak(free.left), 0.0) << "the song rolls, but the switch is off";
    free.setControl("sequencer_run", 1.0f);
    free.position(20000, {.beatsPerMinute = 150.0, .speed = 0.0});  // the song stops: no matter
    free.play(16 * 8000 + 100);
    free.setControl("sequencer_run", 0.0f);
    free.play(48000);
    const std::vector<Onset> ran = onsets(free.left);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_NEAR(ran[0].frame, 10000, 2);
    EXPECT_NEAR(ran[1].frame, 10000 + 8 * 8000, 2);
    EXPECT_NEAR(ran[2].frame, 10000 + 16 * 8000, 2);
    EXPECT_NEAR(ran[1].hz, kLowHz, 3.0);
}

}  // namespace
