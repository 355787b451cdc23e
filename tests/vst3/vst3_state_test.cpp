// The VST3 plugin's state: the sealed performance text the LV2 and CLAP plugins save, with the
// pattern's mode and the run switch inside it, saved and loaded byte for byte through streams of
// any chunk size; anything less than a whole state changes nothing; the controller reads its
// values from the same text.
#include <atomic>
#include <cmath>
#include <thread>

#include "tests/vst3/vst3_fixture.h"

namespace {

using vst3test::Instance;

// A plugin with a performance of its own, its knobs turned and its settings away from the defaults.
void makeItsOwn(Instance& plugin) {
    ASSERT_EQ(plugin.loadState(vst3test::scriptedPerformance()), V3_OK);
    plugin.set(0, "Filter Cutoff", 0.3);
    plugin.set(0, "Pattern", 1.0);
    plugin.set(0, "Sequencer Run", 1.0);
    plugin.play(2048);
}

TEST(Vst3State, ARoundTripIsByteIdenticalAndKeepsTheSettings) {
    Instance first(48000.0);
    makeItsOwn(first);
    const std::string saved = first.saveState();
    ASSERT_NE(saved, "<save failed>");
    EXPECT_NE(saved.find("SEALED 1"), std::string::npos);
    EXPECT_NE(saved.find("PLUGIN_PATTERN 1\n"), std::string::npos);
    EXPECT_NE(saved.find("PLUGIN_RUN 1\n"), std::string::npos);

    for (const std::int32_t chunk : {1, 7, 4096, 1 << 20}) {
        SCOPED_TRACE(chunk);
        Instance second(48000.0);
        ASSERT_EQ(second.loadState(saved, chunk), V3_OK);
        EXPECT_EQ(second.saveState(), saved);
        // The settings play: the pattern runs free at once.
        second.play(48000);
        EXPECT_GT(probe::rms(second.left), 0.01);
    }
}

// A host that sets the controller's values and saves before a block has played them (a project
// saved offline, a validator's state tests) finds them in the state: restored, the controller
// shows them, the processor plays them and a save gives the state back. A value a block played
// since wins over the controller's older one.
TEST(Vst3State, ControllerValuesNoBlockPlayedYetAreSaved) {
    Instance plugin(48000.0);
    plugin.play(256);
    const v3_edit_controller& ctrl = plugin.controllerTable().ctrl;
    const auto setNormalised = [&](const char* name, double value) {
        ASSERT_EQ(ctrl.set_parameter_normalised(plugin.controller(), plugin.idOf(name), value),
                  V3_OK);
    };
    setNormalised("Filter Cutoff", 0.2);
    setNormalised("Osc 1 Shape", 0.8);  // the fifth waveform
    setNormalised("Pattern", 1.0);      // off
    const std::string saved = plugin.saveState();
    EXPECT_FLOAT_EQ(lv2test::savedParameter(saved, audio::VaParameter::FilterCutoff), 0.2f);
    EXPECT_FLOAT_EQ(lv2test::savedParameter(saved, audio::VaParameter::Osc1Shape), 0.8f);
    EXPECT_NE(saved.find("PLUGIN_PATTERN 2\n"), std::string::npos);

    setNormalised("Filter Cutoff", 0.9);
    ASSERT_EQ(plugin.loadState(saved), V3_OK);
    ASSERT_EQ(plugin.loadControllerState(saved), V3_OK);
    EXPECT_NEAR(plugin.value("Filter Cutoff"), 0.2, 1e-6);
    EXPECT_EQ(plugin.value("Osc 1 Shape"), 4.0);
    EXPECT_EQ(plugin.saveState(), saved);
    plugin.play(256);
    EXPECT_EQ(plugin.saveState(), saved) << "what plays";

    setNormalised("Filter Cutoff", 0.4);
    plugin.set(plugin.left.size(), "Filter Cutoff", 0.6);
    plugin.play(256);
    EXPECT_FLOAT_EQ(lv2test::savedParameter(plugin.saveState(), audio::VaParameter::FilterCutoff),
                    0.6f);
}

// The CLAP plugin reads the VST3 plugin's state (it skips the settings' lines), and the VST3
// plugin reads the CLAP plugin's, keeping its own settings.
TEST(Vst3State, TheClapPluginAndTheVst3PluginReadEachOthersStates) {
    Instance plugin(48000.0);
    makeItsOwn(plugin);
    claptest::Instance clap(48000.0);
    ASSERT_TRUE(clap.loadState(plugin.saveState()));
    const std::string fromClap = clap.saveState();
    Instance other(48000.0);
    ASSERT_EQ(other.loadState(fromClap), V3_OK);
    const std::string otherSaved = other.saveState();
    // The settings pass through the CLAP plugin too.
    EXPECT_NE(otherSaved.find("PLUGIN_PATTERN 1\n"), std::string::npos);
    EXPECT_NE(otherSaved.find("PLUGIN_RUN 1\n"), std::string::npos);
    ASSERT_EQ(other.loadControllerState(otherSaved), V3_OK);
    EXPECT_NEAR(other.value("Filter Cutoff"), 0.3, 1e-6);
    // Byte for byte, the patch the two plugins keep is the same.
    claptest::Instance again(48000.0);
    ASSERT_TRUE(again.loadState(other.saveState()));
    EXPECT_EQ(again.saveState(), fromClap);
}

TEST(Vst3State, ACutOrDamagedStateIsRefusedAndChangesNothing) {
    Instance source(48000.0);
    makeItsOwn(source);
    const std::string saved = source.saveState();
    Instance plugin(48000.0);
    plugin.set(0, "Filter Cutoff", 0.8);
    plugin.play(256);
    const std::string before = plugin.saveState();
    const double controllerBefore = plugin.value("Filter Cutoff");
    for (const std::size_t cut :
         {std::size_t(0), std::size_t(10), saved.size() / 2, saved.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_NE(plugin.loadState(saved.substr(0, cut)), V3_OK);
        EXPECT_NE(plugin.loadControllerState(saved.substr(0, cut)), V3_OK);
        EXPECT_EQ(plugin.saveState(), before);
    }
    std::string damaged = saved;
    damaged[damaged.size() / 2] ^= 0x20;
    EXPECT_NE(plugin.loadState(damaged), V3_OK);
    EXPECT_EQ(plugin.saveState(), before);
    // More than a saved performance can hold is not read to its end.
    std::string huge = saved;
    huge.resize((16u << 20) + 4096, '\n');
    EXPECT_NE(plugin.loadState(huge, 1 << 20), V3_OK);
    EXPECT_EQ(plugin.saveState(), before);
    EXPECT_EQ(plugin.value("Filter Cutoff"), controllerBefore);  // the controller's, untouched
}

TEST(Vst3State, TheControllerReadsItsValuesFromTheComponentsState) {
    Instance source(48000.0);
    makeItsOwn(source);
    Instance plugin(48000.0);
    ASSERT_EQ(plugin.loadControllerState(source.saveState(), 333), V3_OK);
    EXPECT_NEAR(plugin.value("Filter Cutoff"), 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(plugin.value("Pattern"), 1.0);
    EXPECT_DOUBLE_EQ(plugin.value("Sequencer Run"), 1.0);
    EXPECT_NEAR(plugin.value("Osc 2 Level"), 0.0, 1e-6);  // from the clean sine
}

// A host may load and save states on its main thread while its audio thread processes: a load
// takes effect between two blocks, the blocks around it play on, and afterwards the plugin holds
// the last performance loaded. (The suite's race-detector build checks the hand-over.)
TEST(Vst3State, LoadsAndSavesWhileTheHostProcessesTakeEffectBetweenBlocks) {
    Instance plugin(48000.0);
    vst3test::setCleanSine(plugin);
    plugin.noteOn(0, 57);
    auto other = probe::makeSynth();
    other->setParameterValue(audio::VaParameter::FilterCutoff, 0.2f);
    const std::string texts[] = {vst3test::scriptedPerformance(),
                                 lv2test::patchText(*other, "OTHER")};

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
    int saves = 0;
    for (int i = 0; i < 40; ++i) {
        loads += plugin.loadState(texts[i % 2]) == V3_OK ? 1 : 0;
        saves += plugin.saveState().find("PLUGIN_RUN 0\n") != std::string::npos ? 1 : 0;
    }
    stop = true;
    audio.join();
    EXPECT_EQ(loads, 40);
    EXPECT_EQ(saves, 40);
    for (const float sample : plugin.left)
        ASSERT_TRUE(std::isfinite(sample));

    Instance fresh(48000.0);
    ASSERT_EQ(fresh.loadState(texts[1]), V3_OK);
    EXPECT_EQ(plugin.saveState(), fresh.saveState());
}

}  // namespace
