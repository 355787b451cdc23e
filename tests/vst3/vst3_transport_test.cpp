// The sequencer in the song: with the host's process context the pattern plays while the host
// rolls, at the host's tempo with step 1 on the bar, placed where the CLAP plugin places it for
// the same song, and while the host stands Sequencer Run plays it at the performance's own tempo;
// the Pattern parameter chooses who runs it.
#include "tests/vst3/vst3_fixture.h"

namespace {

using vst3test::Instance;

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

// The host rolls for two bars, stops for one, rolls again: the steps land on the song's grid
// while it rolls, and with Sequencer Run off nothing plays while it stands.
TEST(Vst3Transport, ThePatternPlaysOnlyWhileTheHostRolls) {
    Instance plugin(kRate);
    ASSERT_EQ(plugin.loadState(twoNotePattern()), V3_OK);
    const std::uint64_t bar = std::uint64_t(16 * kStep);
    std::uint64_t song = 0;  // the host's position: it stands still while stopped
    plugin.contextAt = [&](std::uint64_t frame) -> std::optional<v3_process_context> {
        const bool rolling = frame < 2 * bar || frame >= 3 * bar;
        const v3_process_context context = vst3test::songContext(kRate, song, 150.0, rolling);
        if (rolling) song += 256;
        return context;
    };
    plugin.play(5 * bar, 256);
    const std::vector<long> heard = onsets(plugin.left);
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

// A song joined in the middle of a bar in 3/8 at 90 quarter notes a minute: the steps fall where
// the CLAP plugin puts them for the same song told in eighths, within a frame (CLAP's positions
// are fixed-point).
TEST(Vst3Transport, AsTheClapPluginFollowsTheSameSong) {
    constexpr double tempo = 90.0;
    constexpr double quarters = 7.75;  // in the sixth bar of 3/8, which starts at 7.5
    Instance plugin(kRate);
    ASSERT_EQ(plugin.loadState(twoNotePattern()), V3_OK);
    plugin.contextAt = [&](std::uint64_t frame) -> std::optional<v3_process_context> {
        v3_process_context context = vst3test::songContext(kRate, 0, tempo);
        context.time_sig_numerator = 3;
        context.time_sig_denom = 8;
        context.project_time_quarters = quarters + double(frame) * tempo / 60.0 / kRate;
        context.bar_position_quarters = std::floor(context.project_time_quarters / 1.5) * 1.5;
        return context;
    };
    plugin.play(std::uint64_t(kRate * 6), 512);

    claptest::Instance clap(kRate);
    ASSERT_TRUE(clap.loadState(twoNotePattern()));
    clap.transport(0, {.playing = true,
                       .tempo = tempo * 2.0,
                       .beats = quarters * 2.0,
                       .bar = 5,
                       .barStart = 15.0,
                       .beatsPerBar = 3,
                       .beatUnit = 8});
    clap.play(std::uint64_t(kRate * 6), 512);

    const std::vector<long> heard = onsets(plugin.left);
    const std::vector<long> expected = onsets(clap.left);
    ASSERT_GE(expected.size(), 3u);
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_NEAR(heard[i], expected[i], 1) << i;
}

struct PatternCase {
    double pattern;
    bool withContext;
    bool rolling;
    bool run;       // Sequencer Run
    long twoNotes;  // frames from the first note to the second (steps 1 and 9); 0: silent
};

constexpr long kOwnTempo = 8 * 8000;          // eight steps at the performance's 90 BPM
constexpr long kSongTempo = long(8 * kStep);  // eight steps at the song's 150 BPM

// Who runs the pattern: Follow Host lets the host's rolling transport lead, and while it stands
// (or where the host gives no context) Sequencer Run plays the pattern at the performance's own
// tempo; Free Run plays it from Sequencer Run whatever the song does; Off never plays.
TEST(Vst3Transport, ThePatternParameterChoosesWhoRunsIt) {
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
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " context " << c.withContext
                                        << " rolling " << c.rolling << " run " << c.run);
        Instance plugin(kRate);
        ASSERT_EQ(plugin.loadState(twoNotePattern()), V3_OK);
        plugin.set(0, "Sequencer Run", c.run ? 1.0 : 0.0);
        plugin.set(0, "Pattern", c.pattern);
        if (c.withContext) {
            plugin.contextAt = [&c](std::uint64_t frame) -> std::optional<v3_process_context> {
                return vst3test::songContext(kRate, c.rolling ? frame : 0, 150.0, c.rolling);
            };
        }
        plugin.play(std::uint64_t(kRate * 2));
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
