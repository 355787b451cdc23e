// The plugin's state: the whole performance saved as patch text and restored through the checked
// load, byte for byte; a project a host saves and reopens plays the same; a damaged state is
// refused and leaves the plugin as it was.
#include <lv2/atom/atom.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/lv2/plugin_fixture.h"

namespace {

using audio::VaParameter;
using lv2test::PluginInstance;
using lv2test::world;

constexpr double kRate = 44100.0;

// A performance that uses every part of the patch text: a name with quotes, tempo, length, every
// parameter away from its default, notes and locks on many steps, and motion lanes.
std::string richPerformance() {
    auto synth = probe::makeSynth(int(kRate));
    for (int p = 0; p < audio::kParameterCount; ++p)
        synth->setParameterValue(VaParameter(p), std::fmod(0.37f * float(p + 1), 1.0f));
    synth->setSequenceTempo(97.5f);
    synth->setSequenceLength(32);
    for (int step = 0; step < 32; step += 2) {
        synth->setSequenceStepNote(step, 40 + step, 60 + step);
        synth->setSequenceStepParameter(step, VaParameter::FilterResonance, 0.03f * step);
    }
    synth->setSequenceStepParameter(5, VaParameter::Lfo2Shape, 0.75f);
    for (int point = 0; point < audio::VirtualAnalogSynth::kMotionLaneLength; point += 3) {
        synth->setMotionPoint(VaParameter::FilterCutoff, point, float(point % 97) / 97.0f);
        synth->setMotionPoint(VaParameter::DelayTime, point, 0.5f);
    }
    return lv2test::patchText(*synth, "NIGHT \"DRIVE\" \\ 2");
}

TEST(PluginState, ASavedPerformanceRestoresByteForByte) {
    const std::string text = richPerformance();
    PluginInstance first(world(), kRate);
    ASSERT_EQ(first.restoreText(text), LV2_STATE_SUCCESS);
    EXPECT_TRUE(lv2test::unsealed(first.savedText()) == text);
    first.play(512);  // nothing moves while the sequencer stands
    EXPECT_TRUE(lv2test::unsealed(first.savedText()) == text);

    PluginInstance second(world(), 48000.0);
    ASSERT_EQ(second.restoreText(first.savedText()), LV2_STATE_SUCCESS);
    EXPECT_TRUE(lv2test::unsealed(second.savedText()) == text);
    EXPECT_TRUE(second.savedText() == first.savedText());
}

// Locks and motion play over the performance's own settings; a save after playing, with the
// sequencer running or stopped where the locks left it, holds the settings, not what they played.
TEST(PluginState, ASaveAfterPlayingHoldsThePerformancesOwnSettings) {
    auto synth = probe::makeSynth(int(kRate));
    lv2test::setCleanSine(*synth);
    synth->setParameterValue(VaParameter::FilterCutoff, 0.301f);
    synth->setParameterValue(VaParameter::FilterResonance, 0.72f);
    for (int step = 0; step < 16; step += 4) {
        synth->setSequenceStepNote(step, 48 + step, 100);
        synth->setSequenceStepParameter(step, VaParameter::FilterCutoff, 0.1f + 0.05f * step);
    }
    synth->setSequenceStepParameter(6, VaParameter::Osc1Shape, 0.2f);
    for (int point = 0; point < audio::VirtualAnalogSynth::kMotionLaneLength; ++point)
        synth->setMotionPoint(VaParameter::FilterResonance, point, float(point % 64) / 64.0f);
    const std::string text = lv2test::patchText(*synth, "LOCKED");

    PluginInstance plugin(world(), kRate);
    ASSERT_EQ(plugin.restoreText(text), LV2_STATE_SUCCESS);
    const std::string before = plugin.savedText();
    plugin.setControl("sequencer_run", 1.0f);
    plugin.play(std::uint64_t(kRate * 2.3));
    EXPECT_TRUE(lv2test::unsealed(plugin.savedText()) == text)
        << "cutoff " << lv2test::savedParameter(plugin.savedText(), VaParameter::FilterCutoff)
        << ", resonance "
        << lv2test::savedParameter(plugin.savedText(), VaParameter::FilterResonance);
    plugin.setControl("sequencer_run", 0.0f);
    plugin.play(512);
    EXPECT_TRUE(plugin.savedText() == before);

    // Reloaded, the first note sounds as it did from the first load.
    PluginInstance first(world(), kRate);
    PluginInstance again(world(), kRate);
    ASSERT_EQ(first.restoreText(before), LV2_STATE_SUCCESS);
    ASSERT_EQ(again.restoreText(plugin.savedText()), LV2_STATE_SUCCESS);
    for (PluginInstance* instance : {&first, &again}) {
        instance->noteOn(0, 60);
        instance->play(4800);
    }
    EXPECT_TRUE(first.left == again.left);
}

TEST(PluginState, ANewInstanceSavesTheEnginesDefaults) {
    PluginInstance plugin(world(), kRate);
    auto synth = probe::makeSynth(int(kRate));
    EXPECT_TRUE(lv2test::unsealed(plugin.savedText()) == lv2test::patchText(*synth, "INIT VA"));
}

// Through lilv's snapshot and its Turtle text, as a host keeps a project: the reopened instance
// plays the same samples, its sequencer included, and saves the same text.
TEST(PluginState, AProjectSavedAndReopenedPlaysTheSame) {
    auto synth = probe::makeSynth(int(kRate));
    lv2test::setCleanSine(*synth);
    synth->setParameterValue(VaParameter::DelayMix, 0.3f);
    for (int step = 0; step < 16; step += 4)
        synth->setSequenceStepNote(step, 57 + step, 100);
    synth->setSequenceStepParameter(4, VaParameter::FilterCutoff, 0.3f);

    PluginInstance original(world(), kRate);
    ASSERT_EQ(original.restoreText(lv2test::patchText(*synth, "SONG")), LV2_STATE_SUCCESS);
    original.setControl("osc1_shape", 0.8f);  // a knob the user turned in the host
    original.run(0);                          // a block of no frames takes it in
    const std::string project = original.projectText();
    ASSERT_NE(project.find("urn:kelo:va#patch"), std::string::npos) << project;

    PluginInstance reopened(world(), kRate);
    ASSERT_TRUE(reopened.loadProject(project));
    EXPECT_EQ(reopened.control("osc1_shape"), 0.8f);
    EXPECT_TRUE(reopened.savedText() == original.savedText());

    for (PluginInstance* plugin : {&original, &reopened}) {
        plugin->setControl("sequencer_run", 1.0f);
        plugin->noteOn(plugin->framesPlayed() + 77, 64);
        plugin->play(kRate * 2);
    }
    ASSERT_GT(probe::rms(reopened.left), 0.01);
    ASSERT_EQ(reopened.left.size(), original.left.size());
    for (std::size_t i = 0; i < reopened.left.size(); ++i) {
        ASSERT_EQ(reopened.left[i], original.left[i]) << i;
        ASSERT_EQ(reopened.right[i], original.right[i]) << i;
    }
}

// A host that moves its controls and saves while no block runs (a project saved before it plays,
// or once it has deactivated the plugin) finds them in the plugin's state as well as in its own
// port values: the project reopens playing what its controls show.
TEST(PluginState, ControlsMovedWhileNoBlockRunsAreSaved) {
    for (const bool ranFirst : {false, true}) {
        SCOPED_TRACE(ranFirst ? "deactivated after a block" : "before the first block");
        PluginInstance plugin(world(), kRate);
        if (ranFirst) {
            plugin.play(256);
            lilv_instance_deactivate(plugin.lilvInstance());
        }
        plugin.setControl("cutoff", 0.2f);
        plugin.setControl("osc1_shape", 0.8f);
        const std::string saved = lv2test::unsealed(plugin.savedText());
        EXPECT_FLOAT_EQ(lv2test::savedParameter(saved, VaParameter::FilterCutoff), 0.2f);
        EXPECT_FLOAT_EQ(lv2test::savedParameter(saved, VaParameter::Osc1Shape), 0.8f);

        PluginInstance reopened(world(), kRate);
        ASSERT_TRUE(reopened.loadProject(plugin.projectText()));
        reopened.play(256);
        EXPECT_EQ(reopened.control("cutoff"), 0.2f);
        EXPECT_FLOAT_EQ(reopened.reported("cutoff"), 0.2f) << "what plays";
        EXPECT_FLOAT_EQ(reopened.reported("osc1_shape"), 0.8f);
        if (ranFirst) lilv_instance_activate(plugin.lilvInstance());
    }
}

// A host may save while the audio thread plays. Two ports move together on the audio thread;
// every save, from another thread, holds one moment of them: a whole text with both values equal.
TEST(PluginState, ASaveWhilePlayingHoldsOneMoment) {
    PluginInstance plugin(world(), kRate);
    ASSERT_EQ(plugin.restoreText(richPerformance()), LV2_STATE_SUCCESS);
    plugin.setControl("sequencer_run", 1.0f);
    std::atomic<bool> playing{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        for (int block = 0; block < 4000; ++block) {
            const float value = float(block % 1000) / 1000.0f;
            plugin.setControl("resonance", value);
            plugin.setControl("drive", value);
            plugin.run(32);
            ++blocks;
        }
        playing = false;
    });
    // The first block after a restore takes the ports as they stand; the second moves them.
    while (blocks < 2)
        std::this_thread::yield();
    int saves = 0;
    auto contents = std::make_unique<formats::PatchContents>();
    bool whole = true;
    while ((playing || saves == 0) && whole) {
        std::istringstream text(lv2test::unsealed(plugin.savedText()));
        whole = formats::parsePatch(text, *contents) == formats::PatchReadResult::Loaded &&
                contents->hasParameter[int(VaParameter::FilterDrive)] &&
                contents->parameters[int(VaParameter::FilterResonance)] ==
                    contents->parameters[int(VaParameter::FilterDrive)] &&
                contents->tempo == 97.5f;
        ++saves;
    }
    audio.join();
    EXPECT_TRUE(whole) << "save " << saves << " was torn: resonance "
                       << contents->parameters[int(VaParameter::FilterResonance)] << ", drive "
                       << contents->parameters[int(VaParameter::FilterDrive)];
    EXPECT_GT(saves, 1);
}

// A performance as a musician leaves it: 13 notes and a recorded filter sweep.
std::string songPerformance() {
    auto synth = probe::makeSynth(int(kRate));
    lv2test::setCleanSine(*synth);
    for (int step = 0; step < 13; ++step)
        synth->setSequenceStepNote(step, 48 + step, 100);
    for (int point = 0; point < audio::VirtualAnalogSynth::kMotionLaneLength; ++point)
        synth->setMotionPoint(VaParameter::FilterCutoff, point, float(point % 64) / 64.0f);
    return lv2test::patchText(*synth, "THIRTEEN");
}

// What the plugin saves, as the host keeps it.
std::string savedStateOf(const std::string& patch) {
    PluginInstance source(world(), kRate);
    if (source.restoreText(patch) != LV2_STATE_SUCCESS) return "<not restored>";
    return source.savedText();
}

// A state lost its tail on the way (a host's file cut short, a full disk): whatever the cut, at a
// line end or inside a line, the plugin refuses it and plays on as it was; the whole state loads.
TEST(PluginState, ASavedStateCutAnywhereIsRefusedAndChangesNothing) {
    const std::string saved = savedStateOf(songPerformance());
    EXPECT_TRUE(lv2test::unsealed(saved) == songPerformance()) << saved.substr(0, 60);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at + 1 < saved.size(); ++at) {
        if (saved[at] == '\n') cuts.push_back(at + 1);  // every line end but the last
    }
    for (const std::size_t inside : {std::size_t(1), std::size_t(16), std::size_t(20),
                                     saved.size() / 2 + 3, saved.size() - 9, saved.size() - 1})
        cuts.push_back(inside);

    PluginInstance plugin(world(), kRate);
    PluginInstance twin(world(), kRate);
    const std::string before = plugin.savedText();
    std::vector<std::size_t> taken;
    std::vector<std::size_t> changed;
    for (const std::size_t cut : cuts) {
        if (plugin.restoreText(saved.substr(0, cut)) == LV2_STATE_SUCCESS) taken.push_back(cut);
        if (plugin.savedText() != before) changed.push_back(cut);
    }
    EXPECT_TRUE(taken.empty()) << taken.size() << " of " << cuts.size()
                               << " cut states restored, the first cut at byte " << taken[0];
    EXPECT_TRUE(changed.empty()) << "the plugin changed after the cut at byte " << changed[0];

    for (PluginInstance* instance : {&plugin, &twin}) {
        instance->setControl("sequencer_run", 1.0f);
        instance->noteOn(100, 64);
        instance->play(24000);
    }
    EXPECT_TRUE(plugin.left == twin.left);

    ASSERT_EQ(plugin.restoreText(saved), LV2_STATE_SUCCESS);
    EXPECT_TRUE(plugin.savedText() == saved);
}

// The released version saved the patch text alone, without proof, and patch files hold the same
// text: both still load whole.
TEST(PluginState, AStateWithoutProofFromTheReleasedVersionStillLoads) {
    const std::string released = songPerformance();
    PluginInstance plugin(world(), kRate);
    ASSERT_EQ(plugin.restoreText(released), LV2_STATE_SUCCESS);
    EXPECT_TRUE(lv2test::unsealed(plugin.savedText()) == released);

    // It plays what a sealed state of the same performance plays.
    PluginInstance sealed(world(), kRate);
    ASSERT_EQ(sealed.restoreText(savedStateOf(released)), LV2_STATE_SUCCESS);
    for (PluginInstance* instance : {&plugin, &sealed}) {
        instance->setControl("sequencer_run", 1.0f);
        instance->play(24000);
    }
    EXPECT_GT(probe::rms(plugin.left), 0.01);
    EXPECT_TRUE(plugin.left == sealed.left);
}

TEST(PluginState, ADamagedStateIsRefusedAndChangesNothing) {
    const std::string good = richPerformance();
    const std::string sealed = savedStateOf(good);
    const std::size_t endLine = sealed.rfind('\n', sealed.size() - 2) + 1;
    std::string digitChanged = sealed;
    const std::size_t digit = digitChanged.find("P 20 ") + 5;
    digitChanged[digit] = digitChanged[digit] == '0' ? '1' : '0';
    std::string countOff = sealed;
    countOff.replace(endLine, countOff.find(' ', endLine + 4) - endLine,
                     "END " + std::to_string(endLine - 1));
    const std::string header = sealed.substr(0, sealed.find('\n'));
    const std::string afterPromise = sealed.substr(sealed.find("SEALED 1\n") + 9);
    const auto promiseAs = [&](const std::string& line) {
        return header + "\n" + line + afterPromise;
    };
    const std::string noTerminator = good;  // handed over without its C string's zero
    const std::string cut = good.substr(0, good.find("A 6 ") + 5) + '\0';  // inside a line
    struct Damage {
        const char* what;
        std::string bytes;
        bool string = true;
    };
    const std::vector<Damage> damages = {
        {"empty", std::string(1, '\0')},
        {"not a patch", std::string("hello world\n") + '\0'},
        {"a foreign version", "KELO_VA_PATCH 9\n" + good.substr(good.find('\n') + 1) + '\0'},
        {"a value that does not parse", good.substr(0, good.find("P 20 ")) + "P 20 zero\n" +
                                            good.substr(good.find("P 21 ")) + '\0'},
        {"cut off inside a line", cut},
        {"missing its last newline", good.substr(0, good.size() - 1) + '\0'},
        {"no terminating zero", noTerminator},
        {"garbage after the header",
         std::string("KELO_VA_PATCH 3\n\xff\xfe\x01 P 20 \x80\n") + '\0'},
        {"a parameter left out",
         good.substr(0, good.find("P 20 ")) + good.substr(good.find("P 21 ")) + '\0'},
        {"larger than a patch may be",
         "KELO_VA_PATCH 3\n" + std::string(17 << 20, '#') + "\n" + '\0'},
        {"a number instead of text", std::string("\x01\x02\x03\x04", 4), false},
        {"sealed, with one digit changed", digitChanged + '\0'},
        {"sealed, its end line counting a byte too few", countOff + '\0'},
        {"sealed, without its end line", sealed.substr(0, endLine) + '\0'},
        {"sealed, with a line after its end line", sealed + "P 20 0.5\n" + '\0'},
        {"sealed, its end line twice", sealed + sealed.substr(endLine) + '\0'},
        {"sealed, cut inside its end line", sealed.substr(0, sealed.size() - 5) + "\n" + '\0'},
        {"a promise of a proof this version does not know",
         sealed.substr(0, sealed.find("SEALED 1")) + "SEALED 2" +
             sealed.substr(sealed.find("SEALED 1") + 8) + '\0'},
        // Its end line still shows that the state was sealed, so it is not read as one saved
        // before the proof existed.
        {"sealed, a letter of its promise changed", promiseAs("SEALXD 1\n") + '\0'},
        {"sealed, its promise gone", promiseAs("") + '\0'},
        {"sealed, its promise run into the header", header + " SEALED 1\n" + afterPromise + '\0'},
    };

    PluginInstance plugin(world(), kRate);
    ASSERT_EQ(plugin.restoreText(good), LV2_STATE_SUCCESS);
    PluginInstance twin(world(), kRate);
    ASSERT_EQ(twin.restoreText(good), LV2_STATE_SUCCESS);
    for (PluginInstance* instance : {&plugin, &twin}) {
        instance->setControl("sequencer_run", 1.0f);
        instance->play(2000);
    }
    const std::string before = plugin.savedText();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        const LV2_URID type = world().map(damage.string ? LV2_ATOM__String : LV2_ATOM__Int);
        EXPECT_NE(plugin.restoreBytes(damage.bytes.data(), damage.bytes.size(), type),
                  LV2_STATE_SUCCESS);
        EXPECT_TRUE(plugin.savedText() == before);
    }
    EXPECT_EQ(plugin.restoreWithoutProperty(), LV2_STATE_ERR_NO_PROPERTY);
    EXPECT_TRUE(plugin.savedText() == before);

    // It plays on exactly as its twin that was never offered a damaged state.
    for (PluginInstance* instance : {&plugin, &twin}) {
        instance->noteOn(instance->framesPlayed() + 10, 70);
        instance->play(20000);
    }
    EXPECT_TRUE(plugin.left == twin.left);
    EXPECT_TRUE(plugin.right == twin.right);
}

}  // namespace
