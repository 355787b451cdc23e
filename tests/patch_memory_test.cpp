// The 16 slots through the application: where they live, cycling and previews, the two-press
// save and load, and the cases where a save or load fails without losing anything.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <locale>
#include <memory>
#include <thread>

#include "app/shell/va_app.h"
#include "formats/patch_file.h"
#include "formats/patch_slots.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

using audio::VaParameter;
using Action = app::VaApp::PendingAction;

// The first press arms and the second confirms. This holds only if no save is armed beforehand:
// then the first press would save and the second would arm again.
void saveNow(app::VaApp& app) {
    app.armPatchAction(Action::Save);
    app.armPatchAction(Action::Save);
}

TEST(PatchMemory, SlotsAreNumberedFilesInThePatchDirectory) {
    TemporaryHome home;
    auto app = makeApp();
    EXPECT_EQ(app->patches.patchPath(0).filename(), "patch-01.kva");
    EXPECT_EQ(app->patches.patchPath(15).filename(), "patch-16.kva");
    EXPECT_EQ(app->patches.patchDirectory().filename(), "Patches");
    EXPECT_EQ(app->patches.patchDirectory().string().rfind(home.path().string(), 0), 0u);
    // The plugin's editor, in any host, finds the same slots, whichever variable names the folder.
    EXPECT_EQ(app->patches.patchDirectory(), formats::userDataFolder("Patches"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(app->patches.patchDirectory(), formats::userDataFolder("Patches"));
    EXPECT_EQ(app->patches.patchDirectory().string().rfind(home.path().string(), 0), 0u);
}

TEST(PatchMemory, CyclingWrapsAndPreviewsNames) {
    TemporaryHome home;
    auto app = makeApp();
    app->patches.pages.patchName = "STORED";
    app->patches.pages.patchSlot = 2;
    saveNow(*app);
    app->patches.pages.patchSlot = 0;
    app->patches.cyclePatchSlot(-1);
    EXPECT_EQ(app->patches.pages.patchSlot, 15);
    EXPECT_EQ(app->patches.pages.patchName, "INIT VA 16");
    app->patches.cyclePatchSlot(+1);
    EXPECT_EQ(app->patches.pages.patchSlot, 0);
    app->armPatchAction(Action::Load);
    app->patches.cyclePatchSlot(+1);
    app->patches.cyclePatchSlot(+1);
    EXPECT_EQ(app->patches.pages.patchName, "STORED");
    EXPECT_EQ(app->patches.pages.pendingAction, Action::None);  // choosing a slot disarms
    EXPECT_EQ(app->patches.savedPatchName(2), "STORED");
    EXPECT_EQ(app->patches.savedPatchName(9), "");
}

TEST(PatchMemory, SaveAndLoadNeedTwoPressesWithinFiveSeconds) {
    TemporaryHome home;
    auto app = makeApp();
    app->screenDialog = panel::ScreenDialog::Save;
    app->armPatchAction(Action::Save);
    EXPECT_EQ(app->patches.pages.pendingAction, Action::Save);
    EXPECT_EQ(app->status.text, "PRESS SAVE AGAIN TO CONFIRM");
    EXPECT_EQ(app->status.until, app->patches.pages.pendingActionDeadline);
    EXPECT_FALSE(std::filesystem::exists(app->patches.patchPath(0)));
    // A different action re-arms instead of confirming.
    app->armPatchAction(Action::Load);
    EXPECT_EQ(app->patches.pages.pendingAction, Action::Load);
    EXPECT_EQ(app->status.text, "PRESS LOAD AGAIN TO CONFIRM");
    app->armPatchAction(Action::Save);
    app->armPatchAction(Action::Save);
    EXPECT_TRUE(std::filesystem::exists(app->patches.patchPath(0)));
    EXPECT_EQ(app->status.text, "PATCH SAVED // SLOT 1");
    EXPECT_EQ(app->patches.pages.pendingAction, Action::None);
    EXPECT_EQ(app->screenDialog, panel::ScreenDialog::Home);

    // At or after the deadline a press arms again.
    app->synth.setParameterValue(VaParameter::DelayMix, 0.9f);
    app->armPatchAction(Action::Load);
    app->patches.pages.pendingActionDeadline = SDL_GetTicks();
    app->armPatchAction(Action::Load);
    EXPECT_EQ(app->patches.pages.pendingAction, Action::Load);
    EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::DelayMix), 0.9f);
    app->armPatchAction(Action::Load);
    EXPECT_EQ(app->status.text, "PATCH LOADED // SLOT 1");
    EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::DelayMix), 0.18f);

    app->patches.pages.patchSlot = 4;
    app->armPatchAction(Action::Load);
    app->armPatchAction(Action::Load);
    EXPECT_EQ(app->status.text, "EMPTY PATCH SLOT");
}

TEST(PatchMemory, AFileWithAForeignVersionLeavesThePerformanceAlone) {
    TemporaryHome home;
    auto app = makeApp();
    std::filesystem::create_directories(app->patches.patchDirectory());
    // The stream is a temporary, so the file is closed before the load. A valid line stands before
    // the foreign version: applying lines while reading would leave the cutoff at 0.1.
    std::ofstream(app->patches.patchPath(0)) << "P 20 0.1\nKELO_VA_PATCH 4\nP 21 0.9\n";
    app->synth.setSequenceStepNote(2, 60, 100);
    app->synth.setMotionPoint(VaParameter::DelayMix, 0, 0.5f);
    app->synth.setParameterValue(VaParameter::FilterEnvAmount, 0.2f);
    app->synth.setSequencerRunning(true);
    EXPECT_FALSE(app->patches.loadPatch());
    EXPECT_TRUE(app->synth.running);
    EXPECT_EQ(app->synth.sequenceStep(2).note, 60);
    EXPECT_TRUE(app->synth.hasMotion(VaParameter::DelayMix));
    EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::FilterEnvAmount), 0.2f);
    EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 0.62f);
}

TEST(PatchMemory, ASaveThatCannotCreateItsFolderFails) {
    TemporaryHome home;
    // The data home and HOME lead through a regular file: no folder can be made below them.
    std::ofstream(home.path() / "blocker") << "x";
    ::setenv("XDG_DATA_HOME", (home.path() / "blocker" / "data").c_str(), 1);
    ::setenv("HOME", (home.path() / "blocker").c_str(), 1);
    // The app is made after the variables are changed, so it meets the blocked paths whenever it
    // works out its folder.
    auto app = makeApp();
    saveNow(*app);
    EXPECT_EQ(app->status.text, "PATCH SAVE FAILED");
}

TEST(PatchMemory, ASaveThatFailsPartWayKeepsTheOldFile) {
    TemporaryHome home;
    auto app = makeApp();
    app->patches.pages.patchName = "OLD";
    saveNow(*app);
    const std::string before = fileText(app->patches.patchPath(0));
    ASSERT_FALSE(before.empty());

    // A big performance against a file-size limit smaller than it: the write fails part way.
    for (int point = 0; point < 2048; ++point) {
        app->synth.setMotionPoint(VaParameter::FilterCutoff, point, point / 2048.0f);
    }
    app->synth.setSequenceLength(64);
    app->patches.pages.patchName = "NEW";
    struct rlimit previous;
    ::getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 16384;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    saveNow(*app);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(app->status.text, "PATCH SAVE FAILED");
    EXPECT_EQ(fileText(app->patches.patchPath(0)), before);
    EXPECT_EQ(app->patches.savedPatchName(0), "OLD");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(app->patches.patchDirectory())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);  // no partial file left beside it
}

// Slot files that open but cannot be read, or are far larger than any patch, fail like an empty
// slot and leave the performance as it was.
TEST(PatchMemory, UnreadableOversizedOrDamagedSlotsLoadNothing) {
    TemporaryHome home;
    auto app = makeApp();
    const std::filesystem::path slot = app->patches.patchPath(0);
    std::filesystem::create_directories(slot.parent_path());
    const auto sparse = [&] {
        std::ofstream(slot) << "KELO_VA_PATCH 3\nP 20 0.1\n";
        std::filesystem::resize_file(slot, formats::kMaxPatchFileBytes + 1);
    };
    const auto manyLines = [&] {
        std::ofstream(slot) << "KELO_VA_PATCH 3\nP 20 0.1\n"
                            << std::string(formats::kMaxPatchFileLines, '\n');
    };
    const auto badNumber = [&] {
        std::ofstream(slot) << "KELO_VA_PATCH 3\nNAME \"HALF\"\nP 20 0.1\nP 15 garbage\n"
                               "S 2 40 100\n";
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(slot); }},
        {"a bad number in the middle", badNumber},
        {"larger than the size bound", sparse},
        {"more lines than the line bound", manyLines},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(slot);
        make();
        app->synth.setParameterValue(VaParameter::FilterCutoff, 0.62f);
        app->synth.setSequenceStepNote(2, 60, 100);
        app->patches.pages.patchName = "KEEP";
        app->armPatchAction(Action::Load);
        app->armPatchAction(Action::Load);
        EXPECT_EQ(app->status.text, "EMPTY PATCH SLOT");
        EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 0.62f);
        EXPECT_EQ(app->synth.sequenceStep(2).note, 60);
        EXPECT_EQ(app->patches.pages.patchName, "KEEP");
    }
}

// The name preview reads only the head of a file, and the screens show it from memory: a slot's
// file is read again when the slot is chosen, the load page opens, or a save writes it.
TEST(PatchMemory, ThePreviewReadsOnlyTheHeadOfAFileAndIsKept) {
    TemporaryHome home;
    auto app = makeApp();
    std::filesystem::create_directories(app->patches.patchDirectory());
    std::ofstream(app->patches.patchPath(1))
        << std::string(formats::kPatchNamePreviewBytes, ' ') << "NAME \"TOO FAR\"\n";
    EXPECT_EQ(app->patches.savedPatchName(1), "");

    std::ofstream(app->patches.patchPath(2)) << "NAME \"FIRST\"\n";
    app->patches.pages.patchSlot = 1;
    app->patches.cyclePatchSlot(+1);
    EXPECT_EQ(app->patches.pages.patchName, "FIRST");
    std::ofstream(app->patches.patchPath(2)) << "NAME \"CHANGED\"\n";
    EXPECT_EQ(app->patches.previewPatchName(2), "FIRST");  // shown from memory, frame after frame
    app->armPatchAction(Action::Load);                     // the load page opens: read anew
    EXPECT_EQ(app->patches.previewPatchName(2), "CHANGED");
    app->patches.pages.patchName = "SAVED";
    saveNow(*app);
    EXPECT_EQ(app->patches.previewPatchName(2), "SAVED");
}

// Numbers go into the file the same whatever locale the program runs in.
TEST(PatchMemory, NumbersAreWrittenWithoutTheLocalesGrouping) {
    // With these rules a stream would print 2047 as 2.047 and 0.25 as 0,25, and neither would read
    // back as the number it was.
    struct Grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
        char do_decimal_point() const override { return ','; }
    };
    TemporaryHome home;
    auto app = makeApp();
    // 64 steps × 32 points reach up to point 2047, so this length is needed for the four-digit
    // point to be written at all.
    app->synth.setSequenceLength(64);
    app->synth.setMotionPoint(VaParameter::FilterCutoff, 2047, 0.25f);
    // Streams take the global locale when they are created, so it is replaced before the save. The
    // locale object owns the facet and deletes it.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new Grouping));
    saveNow(*app);
    // Restored before any check runs, so a failing one cannot leave the odd number format to later
    // tests.
    std::locale::global(previous);
    const std::string text = fileText(app->patches.patchPath(0));
    EXPECT_NE(text.find("\nM 20 2047 0.25\n"), std::string::npos);
    EXPECT_EQ(text.find("2.047"), std::string::npos);
}

}  // namespace
