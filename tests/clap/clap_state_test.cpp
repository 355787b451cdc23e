// The plugin's state through a host's streams: the sealed performance text the LV2 plugin saves
// with the pattern mode and the run switch beside it, a round trip that changes no byte and no
// sample, loads whole or not at all (a cut or damaged text, sealed or not, leaves the plugin as it
// was), and the host told to read the values again.
#include <atomic>
#include <cmath>
#include <thread>

#include "tests/clap/clap_fixture.h"

namespace {

using claptest::Instance;

// A performance with a pattern, locks, motion and a name, as the engine writes it.
std::string richPerformance() {
    auto synth = probe::makeSynth();
    lv2test::setCleanSine(*synth);
    synth->setSequenceTempo(123.0f);
    for (int step = 0; step < 16; step += 5)
        synth->setSequenceStepNote(step, 50 + step, 100);
    synth->setSequenceStepParameter(3, audio::VaParameter::FilterCutoff, 0.3f);
    synth->setMotionPoint(audio::VaParameter::PulseWidth, 17, 0.7f);
    synth->setParameterValue(audio::VaParameter::FilterResonance, 0.61f);
    return lv2test::patchText(*synth, "ROUND");
}

TEST(ClapState, SavesTheLv2PluginsTextWithThePatternModeAndRunSwitch) {
    Instance clap(48000.0);
    ASSERT_TRUE(clap.loadState(richPerformance()));
    lv2test::PluginInstance lv2(lv2test::world(), 48000.0);
    ASSERT_EQ(lv2.restoreText(richPerformance()), LV2_STATE_SUCCESS);
    const std::string saved = clap.saveState();
    // Follow Host (0) and the run switch off, as a new instance has them.
    EXPECT_EQ(lv2test::unsealed(saved), richPerformance() + "PLUGIN_PATTERN 0\nPLUGIN_RUN 0\n");
    EXPECT_EQ(lv2test::unsealed(lv2.savedText()), richPerformance());
    // The LV2 plugin reads the same performance out of it.
    lv2test::PluginInstance reader(lv2test::world(), 48000.0);
    ASSERT_EQ(reader.restoreText(saved), LV2_STATE_SUCCESS);
    EXPECT_EQ(reader.savedText(), lv2.savedText());
}

// A project reopens with the pattern as the user left it: muted, or running free and switched
// on; a state without the settings keeps the plugin's own.
TEST(ClapState, ThePatternModeAndRunSwitchComeBackWithTheState) {
    Instance first(48000.0);
    ASSERT_TRUE(first.loadState(richPerformance()));
    first.set(0, "Pattern", 2.0);
    first.set(0, "Sequencer Run", 1.0);
    first.play(64);
    const std::string saved = first.saveState();

    Instance second(48000.0);
    ASSERT_TRUE(second.loadState(saved));
    EXPECT_EQ(second.value("Pattern"), 2.0);
    EXPECT_EQ(second.value("Sequencer Run"), 1.0);

    second.set(0, "Pattern", 1.0);
    second.play(64);
    ASSERT_TRUE(second.loadState(richPerformance()));
    EXPECT_EQ(second.value("Pattern"), 1.0);
    EXPECT_EQ(second.value("Sequencer Run"), 1.0);
}

TEST(ClapState, ARoundTripChangesNoByteAndNoSample) {
    Instance first(48000.0);
    ASSERT_TRUE(first.loadState(richPerformance()));
    first.set(0, "Delay Mix", 0.3);
    first.play(512);
    const std::string saved = first.saveState();

    for (const std::uint64_t chunk : {std::uint64_t(1), std::uint64_t(7), std::uint64_t(1) << 20}) {
        SCOPED_TRACE(chunk);
        Instance second(48000.0);
        ASSERT_TRUE(second.loadState(saved, chunk));
        EXPECT_EQ(second.saveState(), saved);
        EXPECT_EQ(second.rescans, 1);
        EXPECT_TRUE(second.rescanFlags & CLAP_PARAM_RESCAN_VALUES);
        EXPECT_FLOAT_EQ(float(second.value("Delay Mix")), 0.3f);
        EXPECT_FLOAT_EQ(float(second.value("Filter Resonance")), 0.61f);

        Instance third(48000.0);
        ASSERT_TRUE(third.loadState(saved));
        for (Instance* plugin : {&second, &third}) {
            plugin->set(0, "Sequencer Run", 1.0);
            plugin->noteOn(300, 64);
            plugin->play(24000);
        }
        ASSERT_GT(probe::rms(second.left), 0.01);
        EXPECT_EQ(second.left, third.left);
        EXPECT_EQ(second.right, third.right);
    }
}

// Cut anywhere (at a line end or inside a line) or changed in one byte, a sealed state is refused;
// a state without a seal is refused when it is not a whole saved performance. The LV2 plugin's
// restore gives the same verdict on every text, and a refused one leaves the plugin as it was, its
// saved bytes and its values unchanged.
TEST(ClapState, ACutOrDamagedStateIsRefusedWithThePluginUnchanged) {
    Instance source(48000.0);
    ASSERT_TRUE(source.loadState(richPerformance()));
    const std::string sealed = source.saveState();
    const std::string plain = richPerformance();
    const std::size_t lastLine = plain.rfind('\n', plain.size() - 2) + 1;
    const std::size_t afterParameters = plain.find("\nP 20 ") + 1;

    struct Case {
        std::string what;
        std::string text;
        bool loads;
    };
    std::vector<Case> cases;
    for (const std::size_t cut : {sealed.size() / 3, sealed.size() / 2, sealed.size() - 1,
                                  sealed.rfind('\n', sealed.size() - 2) + 1})
        cases.push_back({"sealed cut at " + std::to_string(cut), sealed.substr(0, cut), false});
    std::string flipped = sealed;
    flipped[sealed.size() / 2] ^= 0x01;
    cases.push_back({"sealed with one byte changed", flipped, false});
    cases.push_back(
        {"unsealed cut before its parameters end", plain.substr(0, afterParameters), false});
    cases.push_back({"unsealed cut inside a line", plain.substr(0, plain.size() - 3), false});
    cases.push_back({"empty", "", false});
    cases.push_back({"too long", sealed + std::string(formats::kMaxPatchFileBytes, '#'), false});
    // Without a seal nothing tells a text cut after its last motion line from a whole one.
    cases.push_back({"unsealed cut at its last line end", plain.substr(0, lastLine), true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lv2test::PluginInstance lv2(lv2test::world(), 48000.0);
        EXPECT_EQ(lv2.restoreText(c.text) == LV2_STATE_SUCCESS, c.loads) << "the LV2 verdict";

        Instance plugin(48000.0);
        claptest::setCleanSine(plugin);
        plugin.set(0, "Filter Cutoff", 0.42);
        plugin.play(256);
        const std::string before = plugin.saveState();
        EXPECT_EQ(plugin.loadState(c.text), c.loads);
        if (c.loads) continue;
        EXPECT_EQ(plugin.saveState(), before);
        EXPECT_FLOAT_EQ(float(plugin.value("Filter Cutoff")), 0.42f);
        EXPECT_EQ(plugin.rescans, 0);
    }
}

// A stream that fails or claims more bytes than it was asked for is not read on.
TEST(ClapState, ABrokenStreamIsRefused) {
    Instance plugin(48000.0);
    const std::string before = plugin.saveState();
    struct Lying {
        static std::int64_t tooMany(const clap_istream_t*, void*, std::uint64_t size) {
            return std::int64_t(size) + 1;
        }
        static std::int64_t failing(const clap_istream_t*, void*, std::uint64_t) { return -1; }
    };
    for (auto read : {&Lying::tooMany, &Lying::failing}) {
        const clap_istream_t stream = {nullptr, read};
        EXPECT_FALSE(plugin.state()->load(plugin.plugin(), &stream));
    }
    EXPECT_FALSE(plugin.state()->load(plugin.plugin(), nullptr));
    EXPECT_EQ(plugin.saveState(), before);
}

// A host may load a state on its main thread while its audio thread processes: the load takes
// effect between two blocks, the blocks around it play on, and afterwards the plugin holds the
// last performance loaded. (The suite's race-detector build checks the hand-over.)
TEST(ClapState, ALoadWhileTheHostProcessesTakesEffectBetweenBlocks) {
    Instance plugin(48000.0);
    claptest::setCleanSine(plugin);
    plugin.noteOn(0, 57);
    auto other = probe::makeSynth();
    other->setParameterValue(audio::VaParameter::FilterCutoff, 0.2f);
    const std::string texts[] = {richPerformance(), lv2test::patchText(*other, "OTHER")};

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load()) {
            plugin.run(64);
            if (plugin.left.size() > 48000 * 4) {
                plugin.left.clear();
                plugin.right.clear();
            }
        }
    });
    int loads = 0;
    for (int i = 0; i < 40; ++i)
        loads += plugin.loadState(texts[i % 2]) ? 1 : 0;
    stop = true;
    audio.join();
    EXPECT_EQ(loads, 40);
    EXPECT_EQ(plugin.rescans, 40);
    for (const float sample : plugin.left)
        ASSERT_TRUE(std::isfinite(sample));

    Instance fresh(48000.0);
    ASSERT_TRUE(fresh.loadState(texts[1]));
    EXPECT_EQ(plugin.saveState(), fresh.saveState());
}

}  // namespace
