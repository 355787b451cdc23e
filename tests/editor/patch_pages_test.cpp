// The editor's patch pages on their own, without a window: the slots of a patch folder the test
// makes, the requests a confirmed save or load becomes, the plugin's answers and the name it tells.
#include "editor/patch_pages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/patch_slots.h"
#include "tests/user_files.h"

namespace {

using Clock = editor::PatchPages::Clock;
using Command = panel::PanelCommand;

// Sets only the kind and the button; the command's other fields keep their defaults.
Command button(panel::PanelButton which) {
    Command made;
    made.kind = Command::Kind::PressButton;
    made.button = which;
    return made;
}

class EditorPatchPages : public testing::Test {
protected:
    void SetUp() override {
        // Slots count from 0 in code and from 1 on screen, so index 15 is slot 16. It alone gets a
        // file, leaving the other slots empty. The temporary stream closes at the end of the
        // statement, so the file is complete before a test reads it.
        folder = home.path() / "slots";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / formats::slotFileName(15))
            << "KELO_VA_PATCH 3\nNAME \"NIGHT BASS\"\n";
    }
    // The check inside is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    panel::StatusMessage press(panel::PanelButton which, Clock::time_point at) {
        panel::StatusMessage said;
        EXPECT_TRUE(pages.apply(button(which), at, said));
        return said;
    }
    // Starts from a fresh view each time, so nothing from an earlier look can satisfy a check.
    panel::PanelView shown() const {
        panel::PanelView view;
        pages.show(view);
        return view;
    }

    // Must stay declared above pages, whose initialiser calls home.path(). Pages is built before
    // SetUp makes the folder.
    TemporaryHome home;
    std::filesystem::path folder;
    editor::PatchPages pages{home.path() / "slots"};
    // Read once per test; later moments are offsets from it, so no test has to sleep.
    Clock::time_point now = Clock::now();
};

TEST_F(EditorPatchPages, PatchStepsBackThroughTheSlotsAndNamesWhatEachHolds) {
    press(panel::PanelButton::Patch, now);  // slot 1 back to slot 16
    EXPECT_EQ(shown().screenDialog, panel::ScreenDialog::Patch);
    EXPECT_EQ(shown().patchSlot, 15);
    EXPECT_EQ(shown().patchName, "NIGHT BASS");
    press(panel::PanelButton::Patch, now);
    EXPECT_EQ(shown().patchName, "INIT VA 15") << "an empty slot's save name";
}

TEST_F(EditorPatchPages, ASaveConfirmedInTimeBecomesOneRequestAndItsAnswerIsSaid) {
    press(panel::PanelButton::Patch, now);
    EXPECT_EQ(press(panel::PanelButton::Save, now).text, "PRESS SAVE AGAIN TO CONFIRM");
    EXPECT_TRUE(pages.requests().empty()) << "one press asked the plugin";
    press(panel::PanelButton::Save, now + std::chrono::milliseconds(4900));
    ASSERT_EQ(pages.requests().size(), 1u);
    const plugin::SlotRequest request = pages.requests().front();
    EXPECT_EQ(request.kind, plugin::SlotRequest::Kind::Save);
    EXPECT_EQ(request.slot, 15);
    EXPECT_STREQ(request.name, "NIGHT BASS");
    EXPECT_EQ(shown().screenDialog, panel::ScreenDialog::Home);

    // No plugin runs here, so the answer is built by hand. Its slot 15 is told to the user as 16.
    plugin::SlotResult result;
    result.kind = plugin::SlotRequest::Kind::Save;
    result.slot = 15;
    result.done = true;
    panel::StatusMessage said;
    pages.answer(result, said);
    EXPECT_EQ(said.text, "PATCH SAVED // SLOT 16");
    result.done = false;
    pages.answer(result, said);
    EXPECT_EQ(said.text, "PATCH SAVE FAILED");
}

TEST_F(EditorPatchPages, ASecondPressTooLateArmsAgainAndAnArmedActionRunsOut) {
    press(panel::PanelButton::Load, now);
    // Exactly 5000 ms is already too late, while 4900 ms still confirms. This press arms afresh,
    // so its own time runs to 10000 ms: at 9000 ms only 4000 have passed.
    press(panel::PanelButton::Load, now + std::chrono::milliseconds(5000));
    EXPECT_TRUE(pages.requests().empty());
    EXPECT_FALSE(pages.expire(now + std::chrono::milliseconds(9000)));
    EXPECT_TRUE(pages.expire(now + std::chrono::milliseconds(10000)));
    EXPECT_EQ(shown().pendingAction, panel::PendingAction::None);
}

TEST_F(EditorPatchPages, ThePlayingNameIsTheSaveNameUnlessOneIsBeingTyped) {
    // The control character is dropped and the rest kept.
    EXPECT_TRUE(pages.followPlaying("Warm\x01 Pad"));
    EXPECT_EQ(shown().patchName, "Warm Pad") << "a name the entry could not have typed";
    panel::StatusMessage said;
    Command centre;
    centre.kind = Command::Kind::PressStatusScreen;
    centre.amount = 1;
    pages.apply(centre, now, said);  // the home page's touch starts the name entry
    ASSERT_TRUE(pages.naming());
    // Typing appends to the name already shown, and the playing name must not overwrite it
    // meanwhile.
    pages.type("!");
    EXPECT_FALSE(pages.followPlaying("OTHER"));
    EXPECT_EQ(shown().patchName, "Warm Pad!");
}

}  // namespace
