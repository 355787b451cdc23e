// The patch slots from the plugin: the editor asks for a save or a load on the event input, the
// host's worker writes or reads the slot's file in the program's patch folder, the plugin adopts
// a performance loaded on its playing thread and answers on its notification output. Slots that
// cannot be loaded, saves that cannot be written, hosts without a worker and malformed requests
// leave the performance as it was.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/patch_slots.h"
#include "tests/lv2/plugin_fixture.h"
#include "tests/user_files.h"

namespace {

using lv2test::PluginInstance;
using lv2test::world;

constexpr double kRate = 48000.0;
constexpr int kLoad = 1;
constexpr int kSave = 2;

std::filesystem::path slotPath(int slot) {
    return formats::userDataFolder("Patches") / formats::slotFileName(slot);
}

std::unique_ptr<formats::PatchContents> saved(PluginInstance& plugin) {
    auto contents = std::make_unique<formats::PatchContents>();
    std::istringstream in(lv2test::unsealed(plugin.savedText()));
    EXPECT_EQ(formats::parsePatch(in, *contents), formats::PatchReadResult::Loaded);
    return contents;
}

// A block for the request, one for the worker's answer, one for the report.
void answer(PluginInstance& plugin) {
    plugin.play(3 * 256);
}

TEST(PluginSlots, TheEditorSavesIntoASlotAndLoadsItBackOnThePlayingThread) {
    TemporaryHome home;
    PluginInstance plugin(world(), kRate);
    ASSERT_TRUE(plugin.valid());
    plugin.setControl("cutoff", 0.3f);
    plugin.intObject(0, "SequenceEdit",
                     {{"edit_kind", 3}, {"edit_step", 0}, {"edit_note", 48}, {"edit_velocity", 0}});
    plugin.play(512);
    // A name longer than a string keeps without its own allocation.
    const std::string name = "LONG NAMED BASS PAD 1";
    plugin.slotRequest(plugin.framesPlayed(), kSave, 2, name);
    answer(plugin);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kSave, 2, 1}));
    auto file = std::make_unique<formats::PatchContents>();
    ASSERT_EQ(formats::readPatchFile(slotPath(2), *file), formats::PatchReadResult::Loaded);
    EXPECT_EQ(file->name, name);
    EXPECT_EQ(saved(plugin)->name, name) << "the performance goes by the name it was saved under";
    EXPECT_EQ(file->length, 48);
    EXPECT_FLOAT_EQ(file->parameters[int(audio::VaParameter::FilterCutoff)], 0.3f);

    // Changed since, then loaded back: what plays, what is told and what is saved is the slot's.
    plugin.setControl("cutoff", 0.8f);
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit",
                     {{"edit_kind", 3}, {"edit_step", 0}, {"edit_note", 64}, {"edit_velocity", 0}});
    plugin.play(512);
    EXPECT_EQ(saved(plugin)->length, 64);
    plugin.slotRequest(plugin.framesPlayed(), kLoad, 2);
    answer(plugin);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kLoad, 2, 1}));
    EXPECT_FLOAT_EQ(plugin.reported("cutoff"), 0.3f);
    EXPECT_EQ(plugin.reportedNumbers("sequence_length"), (std::vector<std::int32_t>{48}));
    const auto after = saved(plugin);
    EXPECT_EQ(after->name, name);
    EXPECT_EQ(after->length, 48);
    EXPECT_FLOAT_EQ(after->parameters[int(audio::VaParameter::FilterCutoff)], 0.3f);
    EXPECT_EQ(plugin.allocationsInRun(), 0u);
}

// Each case asks for one thing that cannot be done; the plugin answers "not done" where the
// request was one, and the performance and the slot files stay as they were.
TEST(PluginSlots, WhatCannotBeDoneIsAnsweredAndChangesNothing) {
    struct Case {
        const char* what;
        bool worker;
        int action;
        int slot;
        std::string name;
        const char* slotText;              // written into the slot first, when not null
        std::vector<std::int32_t> answer;  // empty: no answer, not a request
    };
    const Case cases[] = {
        {"an empty slot", true, kLoad, 4, "", nullptr, {kLoad, 4, 0}},
        {"a damaged slot", true, kLoad, 4, "", "KELO_VA_PATCH 3\nP 7 loud\n", {kLoad, 4, 0}},
        {"a later version", true, kLoad, 4, "", "KELO_VA_PATCH 9\nP 7 0.5\n", {kLoad, 4, 0}},
        {"no worker", false, kSave, 4, "NOWHERE", nullptr, {kSave, 4, 0}},
        {"slot 17", true, kLoad, 16, "", nullptr, {}},
        {"a negative slot", true, kSave, -1, "X", nullptr, {}},
        {"no such action", true, 3, 4, "X", nullptr, {}},
        {"a save without a name", true, kSave, 4, "", nullptr, {}},
        {"a name too long", true, kSave, 4, std::string(23, 'A'), nullptr, {}},
        {"a control character", true, kSave, 4, "BASS\n", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryHome home;
        if (c.slotText != nullptr) {
            std::filesystem::create_directories(slotPath(c.slot).parent_path());
            std::ofstream(slotPath(c.slot)) << c.slotText;
        }
        PluginInstance plugin(world(), kRate, 0, 0, c.worker);
        plugin.setControl("cutoff", 0.4f);
        plugin.play(512);
        const std::string before = plugin.savedText();
        plugin.slotRequest(plugin.framesPlayed(), c.action, c.slot, c.name);
        answer(plugin);
        EXPECT_EQ(plugin.reportedNumbers("slot_result"), c.answer);
        EXPECT_EQ(plugin.savedText(), before);
        EXPECT_EQ(std::filesystem::exists(slotPath(4)), c.slotText != nullptr);
        EXPECT_EQ(plugin.allocationsInRun(), 0u);
    }
}

// Requests that come faster than the worker answers: one is out, the newest waits, and one it
// replaced is answered as not done; the one out and the newest are done in order.
TEST(PluginSlots, ARequestReplacedWhileAnotherIsOutIsAnsweredAsNotDone) {
    TemporaryHome home;
    PluginInstance plugin(world(), kRate);
    plugin.play(256);
    plugin.slotRequest(plugin.framesPlayed(), kSave, 0, "FIRST");
    plugin.slotRequest(plugin.framesPlayed(), kSave, 1, "REPLACED");
    plugin.slotRequest(plugin.framesPlayed(), kSave, 2, "NEWEST");
    plugin.play(256);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kSave, 1, 0}));
    plugin.play(6 * 256);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kSave, 2, 1}));
    EXPECT_EQ(formats::readPatchNameFromFile(slotPath(0)), "FIRST");
    EXPECT_FALSE(std::filesystem::exists(slotPath(1)));
    EXPECT_EQ(formats::readPatchNameFromFile(slotPath(2)), "NEWEST");
    EXPECT_EQ(plugin.allocationsInRun(), 0u);
}

// The editor saves under the name of the performance that plays: the plugin tells it when a state
// is restored, when a slot is saved under another, and when the host asks for everything.
TEST(PluginSlots, TheNameOfThePerformanceThatPlaysIsToldWhenItChanges) {
    TemporaryHome home;
    PluginInstance plugin(world(), kRate);
    plugin.play(256);
    EXPECT_EQ(plugin.reportedText("performance_name"), "INIT VA");
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    ASSERT_EQ(plugin.restoreText(lv2test::patchText(*synth, "BRIGHT")), LV2_STATE_SUCCESS);
    plugin.play(256);
    EXPECT_EQ(plugin.reportedText("performance_name"), "BRIGHT");
    EXPECT_EQ(plugin.stateChangesTold(), 0u) << "a state the host restored is no change";
    plugin.slotRequest(plugin.framesPlayed(), kSave, 5, "DARK");
    answer(plugin);
    EXPECT_EQ(plugin.reportedText("performance_name"), "DARK");
    EXPECT_EQ(plugin.stateChangesTold(), 1u) << "the host is told the performance was renamed";
    plugin.askForParameters(plugin.framesPlayed());
    plugin.play(256);
    EXPECT_EQ(plugin.reportedText("performance_name"), "DARK");
    EXPECT_EQ(plugin.allocationsInRun(), 0u);
}

// A save asked for in the block that moved a control and edited the pattern holds both, also
// where the host's worker works at once, inside the plugin's request.
TEST(PluginSlots, ASaveHoldsTheBlockThatAskedForIt) {
    TemporaryHome home;
    PluginInstance plugin(world(), kRate);
    plugin.workAtOnce();
    plugin.setControl("cutoff", 0.3f);
    plugin.play(512);
    plugin.setControl("cutoff", 0.7f);
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit",
                     {{"edit_kind", 3}, {"edit_step", 0}, {"edit_note", 32}, {"edit_velocity", 0}});
    plugin.slotRequest(plugin.framesPlayed() + 1, kSave, 3, "SAME BLOCK");
    plugin.play(256);
    auto file = std::make_unique<formats::PatchContents>();
    ASSERT_EQ(formats::readPatchFile(slotPath(3), *file), formats::PatchReadResult::Loaded);
    EXPECT_FLOAT_EQ(file->parameters[int(audio::VaParameter::FilterCutoff)], 0.7f);
    EXPECT_EQ(file->length, 32);
}

// A worker's answer the host could not take leaves no request waiting: it is answered at once,
// and the next one is served. A save whose answer is lost was written all the same, so it is told
// as saved and the performance goes by its name; a load whose answer is lost never played, so it
// is told as not done.
TEST(PluginSlots, ARequestWhoseAnswerIsLostIsAnsweredAtOnceAsWhatTheWorkerDid) {
    TemporaryHome home;
    PluginInstance plugin(world(), kRate);
    plugin.setControl("cutoff", 0.7f);
    plugin.play(256);
    plugin.loseAnswers(true);
    plugin.slotRequest(plugin.framesPlayed(), kSave, 0, "LOST");
    answer(plugin);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kSave, 0, 1}));
    auto file = std::make_unique<formats::PatchContents>();
    ASSERT_EQ(formats::readPatchFile(slotPath(0), *file), formats::PatchReadResult::Loaded);
    EXPECT_EQ(file->name, "LOST");
    EXPECT_EQ(plugin.reportedText("performance_name"), "LOST");
    EXPECT_EQ(saved(plugin)->name, "LOST");

    plugin.setControl("cutoff", 0.2f);
    plugin.play(256);
    plugin.slotRequest(plugin.framesPlayed(), kLoad, 0);
    answer(plugin);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kLoad, 0, 0}));
    EXPECT_FLOAT_EQ(saved(plugin)->parameters[int(audio::VaParameter::FilterCutoff)], 0.2f);

    plugin.loseAnswers(false);
    plugin.slotRequest(plugin.framesPlayed(), kSave, 1, "NEXT");
    answer(plugin);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kSave, 1, 1}));
    EXPECT_EQ(plugin.reportedText("performance_name"), "NEXT");
    EXPECT_EQ(plugin.allocationsInRun(), 0u);
}

// A worker that answers nothing for half a minute: the request is given up, the next one served,
// and the late answer, when it comes, is not taken for the next one's.
TEST(PluginSlots, ARequestUnansweredForHalfAMinuteIsGivenUpAndItsLateAnswerDropped) {
    TemporaryHome home;
    PluginInstance plugin(world(), kRate);
    plugin.play(256);
    plugin.holdAnswers(true);
    plugin.slotRequest(plugin.framesPlayed(), kSave, 0, "LATE");
    plugin.play(std::uint64_t(25 * kRate), 4096);
    EXPECT_TRUE(plugin.reportedNumbers("slot_result").empty()) << "given up too soon";
    plugin.play(std::uint64_t(6 * kRate), 4096);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kSave, 0, 0}));
    plugin.slotRequest(plugin.framesPlayed(), kSave, 1, "NEXT");
    plugin.play(256);
    plugin.holdAnswers(false);  // the late answer first, then the next one's
    answer(plugin);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kSave, 1, 1}));
    EXPECT_EQ(plugin.reportedText("performance_name"), "NEXT");
    EXPECT_EQ(saved(plugin)->name, "NEXT");
}

// A state the host restores while slot requests are out or waiting wins: a load out is answered
// as not done, a save out says it was written but does not rename what plays, a request waiting is
// answered as not done, and what plays is the restored state.
TEST(PluginSlots, AStateRestoredWhileRequestsAreOutWins) {
    TemporaryHome home;
    PluginInstance plugin(world(), kRate);
    plugin.play(256);
    plugin.slotRequest(plugin.framesPlayed(), kSave, 6, "IN THE SLOT");
    answer(plugin);
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    const std::string restored = lv2test::patchText(*synth, "RESTORED");

    plugin.slotRequest(plugin.framesPlayed(), kLoad, 6);
    plugin.play(256);  // the worker has read the slot; its answer comes with the next block
    ASSERT_EQ(plugin.restoreText(restored), LV2_STATE_SUCCESS);
    plugin.play(2 * 256);
    EXPECT_EQ(plugin.reportedNumbers("slot_result"), (std::vector<std::int32_t>{kLoad, 6, 0}));
    EXPECT_EQ(saved(plugin)->name, "RESTORED");

    plugin.holdAnswers(true);
    plugin.slotRequest(plugin.framesPlayed(), kSave, 7, "OLD SAVE");
    plugin.slotRequest(plugin.framesPlayed(), kLoad, 6);  // waits behind the save
    plugin.play(256);
    ASSERT_EQ(plugin.restoreText(restored), LV2_STATE_SUCCESS);
    const std::size_t told = plugin.stateChangesTold();
    plugin.holdAnswers(false);
    plugin.play(4 * 256);
    EXPECT_EQ(formats::readPatchNameFromFile(slotPath(7)), "OLD SAVE");
    EXPECT_EQ(saved(plugin)->name, "RESTORED");
    EXPECT_EQ(plugin.stateChangesTold(), told) << "the host's own restore is no change";
    plugin.play(4 * 256);
    EXPECT_EQ(saved(plugin)->name, "RESTORED") << "the waiting load was not sent";
}

}  // namespace
