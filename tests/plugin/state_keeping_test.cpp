// The one save and restore of a host's state, as every format runs it: the save holds what plays
// with what the host set laid over it, the format's settings when it keeps them, and the seal;
// the restore checks the whole text before it holds the engine, then adopts it while held, and
// changes nothing at all for a text that is not a whole saved performance.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "audio/virtual_analog_synth.h"
#include "formats/patch_file.h"
#include "plugin/state_keeping.h"

namespace {

using plugin::SettingsInState;

// A hold that counts, and says whether it is held.
struct CountingHold {
    int holds = 0;
    bool held = false;
    void hold() {
        ++holds;
        held = true;
    }
    void release() { held = false; }
};

const auto kNothingLaidOver = [](formats::PatchContents&, plugin::HostSettings&) {};

std::string save(const plugin::InstrumentCore& core, SettingsInState kept) {
    plugin::ChangeNotice notice;
    return plugin::savedState(core, notice, kept, kNothingLaidOver);
}

// A performance of the engine's own, written by the patch writer, with a note on step 3.
std::string performance(const std::string& name) {
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    synth->setParameterValue(audio::VaParameter::FilterCutoff, 0.2f);
    synth->setSequenceStepNote(3, 64, 100);
    std::ostringstream text;
    formats::writePatch(text, *synth, name);
    return text.str();
}

TEST(StateKeeping, ARestoredStateAdoptsThePerformanceWhileTheEngineIsHeld) {
    plugin::InstrumentCore core(48000.0);
    plugin::ChangeNotice notice;
    CountingHold hold;
    bool adoptedWhileHeld = false;
    ASSERT_TRUE(plugin::restoreState(core, notice, performance("BRIGHT LEAD"),
                                     SettingsInState::Kept, hold,
                                     [&] { adoptedWhileHeld = hold.held; }));
    EXPECT_EQ(hold.holds, 1);
    EXPECT_FALSE(hold.held);
    EXPECT_TRUE(adoptedWhileHeld);
    EXPECT_EQ(core.performanceName(), "BRIGHT LEAD");
    EXPECT_EQ(core.ownValue(audio::VaParameter::FilterCutoff), 0.2f);
    // What was restored is what a save holds, and a save restores to the same.
    const std::string saved = save(core, SettingsInState::Kept);
    plugin::InstrumentCore again(48000.0);
    ASSERT_TRUE(plugin::restoreState(again, notice, saved, SettingsInState::Kept, hold, [] {}));
    EXPECT_EQ(save(again, SettingsInState::Kept), saved);
}

// A text cut short, a damaged seal, no patch at all: false before anything is held or changed.
TEST(StateKeeping, AStateThatIsNotWholeChangesNothing) {
    plugin::InstrumentCore core(48000.0);
    const std::string before = save(core, SettingsInState::Kept);
    std::string sealed = save(core, SettingsInState::Kept);
    sealed[sealed.size() / 2] ^= 1;
    const std::string cut = performance("CUT").substr(0, 200);
    for (const std::string& text : {sealed, cut, std::string("KELO_VA_PATCH 3\n"), std::string()}) {
        plugin::ChangeNotice notice;
        CountingHold hold;
        bool adopted = false;
        EXPECT_FALSE(plugin::restoreState(core, notice, text, SettingsInState::Kept, hold,
                                          [&] { adopted = true; }));
        EXPECT_EQ(hold.holds, 0);
        EXPECT_FALSE(adopted);
        EXPECT_EQ(save(core, SettingsInState::Kept), before);
    }
}

// The pattern's mode and the run switch travel in the state of a format that keeps them, and
// only there; a state without them keeps the present ones.
TEST(StateKeeping, TheSettingsTravelOnlyWhereTheFormatKeepsThem) {
    plugin::InstrumentCore core(48000.0);
    core.setPatternMode(plugin::PatternMode::FreeRun);
    core.setSequencerRun(true);
    const std::string kept = save(core, SettingsInState::Kept);
    const std::string inPorts = save(core, SettingsInState::InPorts);
    EXPECT_NE(kept.find("PLUGIN_PATTERN 1\nPLUGIN_RUN 1\n"), std::string::npos);
    EXPECT_EQ(inPorts.find("PLUGIN_"), std::string::npos);

    plugin::ChangeNotice notice;
    plugin::NoHold none;
    plugin::InstrumentCore ports(48000.0);
    ASSERT_TRUE(plugin::restoreState(ports, notice, kept, SettingsInState::InPorts, none, [] {}));
    EXPECT_EQ(ports.patternMode(), plugin::PatternMode::FollowHost) << "the ports hold it";
    EXPECT_FALSE(ports.sequencerRunOn());
    plugin::InstrumentCore listed(48000.0);
    ASSERT_TRUE(plugin::restoreState(listed, notice, kept, SettingsInState::Kept, none, [] {}));
    EXPECT_EQ(listed.patternMode(), plugin::PatternMode::FreeRun);
    EXPECT_TRUE(listed.sequencerRunOn());
    listed.setPatternMode(plugin::PatternMode::Off);
    ASSERT_TRUE(plugin::restoreState(listed, notice, performance("OLDER"), SettingsInState::Kept,
                                     none, [] {}));
    EXPECT_EQ(listed.patternMode(), plugin::PatternMode::Off) << "a state from before them";
}

// What the host set that no block played yet is what the save holds; and the save tells the
// change notice that the host holds what plays.
TEST(StateKeeping, ASaveHoldsWhatTheHostSetAndTellsTheNotice) {
    plugin::InstrumentCore core(48000.0);
    plugin::ChangeNotice notice;
    EXPECT_FALSE(notice.due(0));
    core.noteChangeByPlayer();
    EXPECT_TRUE(notice.due(core.changesByPlayer()));
    core.noteChangeByPlayer();
    EXPECT_FALSE(notice.due(core.changesByPlayer())) << "told once until the host saves";
    const std::string text = plugin::savedState(
        core, notice, SettingsInState::Kept,
        [](formats::PatchContents& contents, plugin::HostSettings& settings) {
            contents.parameters[audio::parameterIndex(audio::VaParameter::DelayMix)] = 0.75f;
            settings.run = true;
        });
    core.noteChangeByPlayer();
    EXPECT_TRUE(notice.due(core.changesByPlayer())) << "news again after the save";
    plugin::InstrumentCore restored(48000.0);
    plugin::NoHold none;
    ASSERT_TRUE(plugin::restoreState(restored, notice, text, SettingsInState::Kept, none, [] {}));
    EXPECT_EQ(restored.ownValue(audio::VaParameter::DelayMix), 0.75f);
    EXPECT_TRUE(restored.sequencerRunOn());
}

}  // namespace
