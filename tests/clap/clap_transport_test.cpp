// The sequencer in the song: with the host's transport (in each process call, or as events in the
// block) the pattern plays while the host rolls, at the host's tempo with step 1 on the bar,
// exactly as the LV2 plugin plays it, and while the host stands Sequencer Run plays it at the
// performance's own tempo; the Pattern parameter chooses who runs it.
#include <cmath>

#include "tests/clap/clap_fixture.h"

namespace {

using claptest::Instance;
using claptest::Transport;

constexpr double kRate = 48000.0;
constexpr double kStep = kRate * 15.0 / 150.0;  // a sixteenth at 150 BPM: 4800 frames

// Notes only on steps 1 and 9 of 16, short and clean, so each onset stands out of silence.
std::string twoNotePattern() {
    auto synth = probe::makeSynth();
    lv2test::setCleanSine(*synth);
    synth->setSequenceTempo(90.0f);
    synth->setSequenceStepNote(0, 81, 100);
    synth->setSequenceStepNote(8, 76, 100);
    return lv2test::patchText(*synth, "TWO");
}

// The frames where a note starts after silence.
std::vector<long> onsets(const std::vector<float>& signal) {
    std::vector<long> found;
    std::size_t quiet = 200;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        if (signal[i] != 0.0f) {
            if (quiet >= 200) found.push_back(long(i));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

// The transport of a host rolling at 150 BPM in 4/4, `frame` frames after bar 1 beat 1.
Transport rollingAt(std::uint64_t frame, bool playing = true) {
    const double beats = double(frame) * 150.0 / 60.0 / kRate;
    const auto bar = std::int32_t(std::floor(beats / 4.0));
    return {.playing = playing,
            .tempo = 150.0,
            .beats = beats,
            .bar = bar,
            .barStart = bar * 4.0,
            .beatsPerBar = 4,
            .beatUnit = 4};
}

// The host rolls for two bars, stops for one, rolls again: the steps land on the song's grid
// while it rolls, and with Sequencer Run off nothing plays while it stands.
TEST(ClapTransport, ThePatternPlaysOnlyWhileTheHostRolls) {
    Instance plugin(kRate);
    ASSERT_TRUE(plugin.loadState(twoNotePattern()));
    const std::uint64_t bar = std::uint64_t(16 * kStep);
    std::uint64_t frame = 0;
    std::uint64_t song = 0;  // the host's position: it stands still while stopped
    while (frame < 5 * bar) {
        const bool rolling = frame < 2 * bar || frame >= 3 * bar;
        plugin.blockTransport(rollingAt(song, rolling));
        plugin.run(256);
        frame += 256;
        if (rolling) song += 256;
    }
    const std::vector<long> heard = onsets(plugin.left);
    // Bars 1 and 2, then bars 3 and 4 of the song after the pause.
    const std::vector<long> expected = {0,
                                        long(8 * kStep),
                                        long(bar),
                                        long(bar + 8 * kStep),
                                        long(3 * bar),
                                        long(3 * bar + 8 * kStep),
                                        long(4 * bar),
                                        long(4 * bar + 8 * kStep)};
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_NEAR(heard[i], expected[i], 2) << i;
    EXPECT_EQ(probe::peak(claptest::segment(plugin.left, 2 * bar + 9600, bar - 9600)), 0.0)
        << "stopped";
}

// The same song told once as an event in the block plays as the LV2 plugin hears it told once
// by a time:Position.
TEST(ClapTransport, AsTheLv2PluginFollowsTheSameSong) {
    lv2test::PluginInstance lv2(lv2test::world(), kRate);
    ASSERT_EQ(lv2.restoreText(twoNotePattern()), LV2_STATE_SUCCESS);
    lv2.position(0, {.beatsPerMinute = 150.0,
                     .speed = 1.0,
                     .bar = 2,
                     .barBeat = 1.25,
                     .beatsPerBar = 4.0,
                     .beatUnit = 4});
    lv2.play(std::uint64_t(kRate * 4));

    Instance clap(kRate);
    ASSERT_TRUE(clap.loadState(twoNotePattern()));
    clap.transport(0, {.playing = true,
                       .tempo = 150.0,
                       .beats = 9.25,
                       .bar = 2,
                       .barStart = 8.0,
                       .beatsPerBar = 4,
                       .beatUnit = 4});
    clap.play(std::uint64_t(kRate * 4));

    ASSERT_GE(onsets(lv2.left).size(), 3u);
    EXPECT_EQ(clap.left, lv2.left);
    EXPECT_EQ(clap.right, lv2.right);
}

struct PatternCase {
    double pattern;
    bool withTransport;
    bool rolling;
    bool run;       // Sequencer Run
    long twoNotes;  // frames from the first note to the second (steps 1 and 9); 0: silent
};

constexpr long kOwnTempo = 8 * 8000;          // eight steps at the performance's 90 BPM
constexpr long kSongTempo = long(8 * kStep);  // eight steps at the song's 150 BPM

// Who runs the pattern: Follow Host lets the host's rolling transport lead, and while it stands
// (or where the host has none) Sequencer Run plays the pattern at the performance's own tempo;
// Free Run plays it from Sequencer Run whatever the song does; Off never plays.
TEST(ClapTransport, ThePatternParameterChoosesWhoRunsIt) {
    const PatternCase cases[] = {
        {0.0, true, true, true, kSongTempo},  {0.0, true, true, false, kSongTempo},
        {0.0, true, false, true, kOwnTempo},  {0.0, true, false, false, 0},
        {0.0, false, false, true, kOwnTempo}, {0.0, false, false, false, 0},
        {1.0, true, true, true, kOwnTempo},   {1.0, true, false, true, kOwnTempo},
        {1.0, false, false, true, kOwnTempo}, {1.0, true, true, false, 0},
        {2.0, true, true, true, 0},           {2.0, true, false, true, 0},
        {2.0, false, false, true, 0},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pattern " << c.pattern << " transport " << c.withTransport << " rolling "
                     << c.rolling << " run " << c.run);
        Instance plugin(kRate);
        ASSERT_TRUE(plugin.loadState(twoNotePattern()));
        plugin.set(0, "Sequencer Run", c.run ? 1.0 : 0.0);
        plugin.set(0, "Pattern", c.pattern);
        for (std::uint64_t frame = 0; frame < std::uint64_t(kRate * 2); frame += 256) {
            if (c.withTransport) plugin.blockTransport(rollingAt(c.rolling ? frame : 0, c.rolling));
            plugin.run(256);
        }
        const std::vector<long> heard = onsets(plugin.left);
        if (c.twoNotes == 0) {
            EXPECT_TRUE(heard.empty()) << heard.size() << " notes";
            continue;
        }
        ASSERT_GE(heard.size(), 2u);
        EXPECT_NEAR(heard[0], 0, 2);
        EXPECT_NEAR(heard[1] - heard[0], c.twoNotes, 2);
    }
}

}  // namespace
