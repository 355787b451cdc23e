// The panel across restarts, through the application object without a window: the factory bank
// at the first start, the session file restored, kept up to date and set aside when damaged,
// slot 1 when there is no session, and a screen that always names what plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/files/factory_bank.h"
#include "app/files/session_store.h"
#include "app/midi/midi_learn.h"
#include "app/shell/va_app.h"
#include "formats/keyboard_mapping_file.h"
#include "formats/patch_file.h"
#include "formats/scala_scale_file.h"
#include "tests/app_fixture.h"
#include "tests/file_size_limit.h"
#include "tests/link_checks.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;
using audio::VaParameter;
using Action = app::VaApp::PendingAction;

// A performance unlike the default one: name, tempo, a parameter, a note with a lock, motion.
void makeDistinct(app::VaApp& app, const std::string& name) {
    app.patches.pages.patchName = name;
    app.synth.setSequenceTempo(97.0f);
    app.synth.setParameterValue(VaParameter::FilterCutoff, 0.25f);
    app.synth.setSequenceStepNote(3, 50, 90);
    app.synth.setSequenceStepParameter(3, VaParameter::FilterResonance, 0.6f);
    for (int point = 0; point < 16 * 32; ++point)
        app.synth.setMotionPoint(VaParameter::DelayMix, point, float(point) / 512.0f);
}

// What a patch file holds of a performance, for comparing panels.
std::unique_ptr<formats::PatchContents> capture(const app::VaApp& app) {
    auto contents = std::make_unique<formats::PatchContents>();
    formats::capturePatch(app.synth, app.patches.pages.patchName, *contents);
    return contents;
}

fs::path damagedCopy(const fs::path& session) {
    for (const auto& entry : fs::directory_iterator(session.parent_path())) {
        if (entry.path().filename().string().rfind("session.kva.damaged-", 0) == 0) {
            return entry.path();
        }
    }
    return {};
}

TEST(Session, APanelSurvivesARestartAndTwoPressesOfSaveKeepTheSavedPerformance) {
    TemporaryHome home;
    {
        auto app = makeApp();
        app->session.restoreSession();
        makeDistinct(*app, "KEEP ME");
        app->patches.pages.patchSlot = 4;
        app->armPatchAction(Action::Save);
        app->armPatchAction(Action::Save);
        app->session.saveSessionAtQuit();
    }
    const std::string saved = fileText(home.path() / "data/Kelo/Kelo VA/Patches/patch-05.kva");
    ASSERT_FALSE(saved.empty());
    auto app = makeApp();
    app->session.restoreSession();
    EXPECT_EQ(app->patches.pages.patchSlot, 4);
    EXPECT_EQ(app->patches.pages.patchName, "KEEP ME");
    EXPECT_FLOAT_EQ(app->synth.tempo, 97.0f);
    EXPECT_TRUE(app->synth.hasMotion(VaParameter::DelayMix));
    // The bug this guards against: the screen named the saved slot while the engine held the
    // default sound, so the next save replaced the performance with the default one.
    app->armPatchAction(Action::Save);
    app->armPatchAction(Action::Save);
    EXPECT_EQ(fileText(home.path() / "data/Kelo/Kelo VA/Patches/patch-05.kva"), saved);
}

// The tuning is part of the performance the session keeps: a restart plays in it again.
TEST(Session, ATunedPanelSurvivesARestartInTune) {
    TemporaryHome home;
    auto scale = std::make_unique<audio::Scale>();
    audio::KeyboardMapping mapping;
    std::string error;
    ASSERT_TRUE(formats::parseScalaScale("thirds\n3\n5/4\n400.0\n2/1\n", *scale, error)) << error;
    ASSERT_TRUE(
        formats::parseKeyboardMapping("3\n12\n96\n57\n57\n220.5\n3\n0\nx\n2\n", mapping, error))
        << error;
    auto tuning = std::make_unique<audio::Tuning>();
    tuning->set(scale.get(), &mapping);
    {
        auto app = makeApp();
        app->session.restoreSession();
        app->synth.setTuning(*tuning);
        app->session.saveSessionAtQuit();
    }
    auto app = makeApp();
    app->session.restoreSession();
    EXPECT_TRUE(audio::sameTuning(app->synth.tuning(), *tuning));
    EXPECT_FALSE(app->synth.playedKeys().plays[58]);
    EXPECT_NEAR(app->synth.playedKeys().frequency(57), 220.5, 1e-4);
}

TEST(Session, WithoutASessionSlotOneIsLoadedWhenItHoldsAPerformance) {
    TemporaryHome home;
    {
        auto app = makeApp();
        makeDistinct(*app, "FIRST SLOT");
        app->armPatchAction(Action::Save);
        app->armPatchAction(Action::Save);
    }
    {
        auto app = makeApp();
        EXPECT_FALSE(fs::exists(app->session.sessionPath()))
            << "no session before the first restore";
        app->session.restoreSession();
        EXPECT_EQ(app->patches.pages.patchSlot, 0);
        EXPECT_EQ(app->patches.pages.patchName, "FIRST SLOT");
        EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 0.25f);
    }
    // A slot 1 that is not a performance this version reads is not named on the screen either.
    std::ofstream(home.path() / "data/Kelo/Kelo VA/Patches/patch-01.kva")
        << "KELO_VA_PATCH 7\nNAME \"FOREIGN\"\n";
    auto app = makeApp();
    fs::remove(app->session.sessionPath());  // the previous run's quit wrote one
    app->session.restoreSession();
    EXPECT_EQ(app->patches.pages.patchName, "INIT VA");
    auto fresh = makeApp();
    EXPECT_TRUE(app::samePerformance(*capture(*app), *capture(*fresh)));
}

TEST(Session, ADamagedOrForeignSessionIsSetAsideAndStartUpGoesOn) {
    const std::string complete = [] {
        auto contents = std::make_unique<formats::PatchContents>();
        auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
        formats::capturePatch(*synth, "GOOD", *contents);
        return app::SessionStore::sessionText(*contents, 2);
    }();
    ASSERT_EQ(complete.rfind("KELO_VA_SESSION 1\nSLOT 3\nKELO_VA_PATCH 3\n", 0), 0u);
    const std::string cases[] = {
        complete.substr(0, complete.size() / 2),                           // cut short: no END
        "KELO_VA_SESSION 2\n" + complete.substr(complete.find('\n') + 1),  // a later version
        "KELO_VA_PATCH 3\nNAME \"A PATCH\"\nEND\n",  // a patch file, not a session
        "KELO_VA_SESSION 1\nSLOT 17\n" + complete.substr(complete.find("KELO_VA_PATCH")),
        "KELO_VA_SESSION 1\nSLOT 1\nSLOT 2\n" + complete.substr(complete.find("KELO_VA_PATCH")),
        std::string("\x89PNG\r\n\x1a\n\0\0", 10),
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        TemporaryHome home;
        auto app = makeApp();
        const fs::path session = app->session.sessionPath();
        fs::create_directories(session.parent_path());
        std::ofstream(session, std::ios::binary) << text;
        app->session.restoreSession();
        EXPECT_EQ(app->patches.pages.patchName, "INIT VA");
        EXPECT_EQ(app->patches.pages.patchSlot, 0);
        EXPECT_FALSE(fs::exists(session));
        const fs::path aside = damagedCopy(session);
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(fileText(aside), text);
        EXPECT_EQ(app->status.text, "SESSION FILE DAMAGED // KEPT ASIDE");
    }
    TemporaryHome home;
    auto app = makeApp();
    fs::create_directories(app->session.sessionPath());  // a folder in its place
    app->session.restoreSession();
    EXPECT_EQ(app->patches.pages.patchName, "INIT VA");
    EXPECT_FALSE(damagedCopy(app->session.sessionPath()).empty());
}

// One bad number in the middle of a session must not quietly drop everything after it: the
// session is kept aside whole, the start goes on with slot 1, and quitting writes a new one.
TEST(Session, OneBadNumberSetsTheWholeSessionAside) {
    TemporaryHome home;
    std::string text;
    {
        auto app = makeApp();
        app->session.restoreSession();
        makeDistinct(*app, "SEQUENCE");
        for (int step = 0; step < 13; ++step)
            app->synth.setSequenceStepNote(step, 48 + step, 100);
        app->session.saveSessionAtQuit();
        text = fileText(app->session.sessionPath());
    }
    const std::size_t middle = text.find("\nP 16 ");
    ASSERT_NE(middle, std::string::npos);
    text.insert(middle + 1, "P 15 garbage\n");
    auto app = makeApp();
    std::ofstream(app->session.sessionPath(), std::ios::binary | std::ios::trunc) << text;
    app->session.restoreSession();
    EXPECT_EQ(app->status.text, "SESSION FILE DAMAGED // KEPT ASIDE");
    EXPECT_EQ(app->patches.pages.patchName, "INIT VA");
    const fs::path aside = damagedCopy(app->session.sessionPath());
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(fileText(aside), text);
    app->session.saveSessionAtQuit();
    EXPECT_EQ(fileText(aside), text) << "the copy outlives the next write";
    EXPECT_NE(fileText(app->session.sessionPath()), text);
}

TEST(Session, ChangesAreWrittenOnceThePanelHasSettled) {
    TemporaryHome home;
    app::SessionStore store(home.path() / "session.kva");
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    formats::capturePatch(*synth, "START", store.captureBuffer());
    store.baseline(0, 1000);
    // Nothing changed: nothing written.
    formats::capturePatch(*synth, "START", store.captureBuffer());
    EXPECT_TRUE(store.review(0, 2000));
    EXPECT_FALSE(fs::exists(store.path()));

    synth->setParameterValue(VaParameter::FilterCutoff, 0.3f);
    formats::capturePatch(*synth, "START", store.captureBuffer());
    EXPECT_TRUE(store.review(0, 3000));
    EXPECT_FALSE(fs::exists(store.path())) << "written before the panel settled";
    formats::capturePatch(*synth, "START", store.captureBuffer());
    store.review(0, 4000);
    EXPECT_FALSE(fs::exists(store.path()));
    formats::capturePatch(*synth, "START", store.captureBuffer());
    store.review(0, 5000);  // two seconds without a change
    ASSERT_TRUE(fs::exists(store.path()));
    EXPECT_FALSE(store.hasUnsavedChange());
    EXPECT_NE(fileText(store.path()).find("P 20 0.300000012\n"), std::string::npos);

    // A panel that keeps changing (a sequence moving parameters) is written after 30 s anyway.
    for (std::uint32_t now = 6000; now <= 36000; now += 1000) {
        synth->setParameterValue(VaParameter::FilterCutoff, float(now % 7000) / 7000.0f);
        formats::capturePatch(*synth, "START", store.captureBuffer());
        store.review(0, now);
        if (now < 36000) {
            EXPECT_TRUE(store.hasUnsavedChange()) << now;
        }
    }
    EXPECT_FALSE(store.hasUnsavedChange());

    // Only the slot changed: that is a change too, and quitting writes it.
    formats::capturePatch(*synth, "START", store.captureBuffer());
    EXPECT_TRUE(store.writeFinal(6));
    EXPECT_NE(fileText(store.path()).find("\nSLOT 7\n"), std::string::npos);
    int files = 0;  // nothing left beside it
    for (const auto& entry : fs::directory_iterator(home.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(Session, AFailedWriteIsReportedAndTriedAgainLater) {
    TemporaryHome home;
    fs::create_directories(home.path() / "blocked");
    app::SessionStore store(home.path() / "blocked" / "session.kva");
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    formats::capturePatch(*synth, "A", store.captureBuffer());
    store.baseline(0, 0);
    fs::create_directories(store.path());  // a folder where the file would go
    formats::capturePatch(*synth, "B", store.captureBuffer());
    store.review(0, 1000);
    formats::capturePatch(*synth, "B", store.captureBuffer());
    EXPECT_FALSE(store.review(0, 3000));
    EXPECT_TRUE(store.hasUnsavedChange());
    fs::remove(store.path());
    formats::capturePatch(*synth, "B", store.captureBuffer());
    EXPECT_TRUE(store.review(0, 4000)) << "waits for the quiet time again";
    EXPECT_TRUE(store.hasUnsavedChange());
    formats::capturePatch(*synth, "B", store.captureBuffer());
    EXPECT_TRUE(store.review(0, 5000));
    EXPECT_FALSE(store.hasUnsavedChange());
    EXPECT_NE(fileText(store.path()).find("NAME \"B\""), std::string::npos);
}

// The session and the MIDI learn file are replaced through new files that no link can lead
// astray: links planted at the names their partial files once had are not followed, and a file
// that is a link keeps it while the file it leads to is replaced.
TEST(Session, TheSessionAndMidiLearnFilesNeverWriteThroughALink) {
    const FileWriter writers[] = {
        {"session",
         [](const fs::path& path) {
             app::SessionStore store(path);
             auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
             formats::capturePatch(*synth, "WRITTEN", store.captureBuffer());
             return store.writeFinal(2);
         },
         "SLOT 3\n"},
        {"midi learn",
         [](const fs::path& path) {
             app::MidiLearn learn;
             learn.arm();
             learn.chooseKnob({4, 0, 0});
             learn.bind(21);
             return learn.save(path);
         },
         "CC 21 FILTER 0 0\n"},
    };
    for (const FileWriter& writer : writers) {
        expectPlantedLinksIgnored(writer);
        expectLinkedFileKeepsItsLink(writer);
    }
}

TEST(FactoryFill, TheFirstStartFillsTheSlotsAndAUsersFilesAreNeverReplaced) {
    TemporaryHome home;
    const fs::path bank = app::findFactoryBank();
    ASSERT_FALSE(bank.empty()) << "the staged factory bank beside the build";
    ASSERT_EQ(app::factoryPerformances(bank).size(), 16u);
    {
        auto app = makeApp();
        app->session.prepareUserPatches();
        app->session.restoreSession();
        for (int slot = 0; slot < 16; ++slot) {
            EXPECT_EQ(fileText(app->patches.patchPath(slot)),
                      fileText(app::factoryPerformances(bank)[slot]));
        }
        // Slot 1 plays at once, and the screen names it.
        EXPECT_EQ(app->patches.pages.patchName,
                  formats::readPatchNameFromFile(app->patches.patchPath(0)));
        EXPECT_TRUE(app->synth.sequenceStep(0).note >= 0);
    }
    auto app = makeApp();
    const fs::path folder = app->patches.patchDirectory();
    std::ofstream(folder / "patch-03.kva") << "MINE\n";
    fs::remove(folder / "patch-05.kva");
    fs::remove(folder / "patch-16.kva");
    // The folder exists: no longer a first start, nothing is copied.
    app->session.prepareUserPatches();
    EXPECT_FALSE(fs::exists(folder / "patch-05.kva"));
    // Restoring fills only the empty slots.
    const app::FactoryFill fill = app::fillEmptySlots(bank, folder);
    EXPECT_EQ(fill.filled, (std::vector<int>{4, 15}));
    EXPECT_EQ(fill.kept.size(), 14u);
    EXPECT_EQ(fileText(folder / "patch-03.kva"), "MINE\n");
    EXPECT_EQ(fileText(folder / "patch-05.kva"), fileText(app::factoryPerformances(bank)[4]));
}

// A first start on a nearly full disk (here: no file over 1500 bytes, so the sequences fail)
// leaves slots empty; the next start fills them, and a slot the user wrote meanwhile stays his.
TEST(FactoryFill, AFillCutShortIsCompletedAtTheNextStart) {
    TemporaryHome home;
    const fs::path bank = app::findFactoryBank();
    const std::vector<fs::path> performances = app::factoryPerformances(bank);
    ASSERT_EQ(performances.size(), 16u);
    auto app = makeApp();
    const fs::path folder = app->patches.patchDirectory();
    {
        const FileSizeLimit nearlyFull(1500);
        app->session.prepareUserPatches();
    }
    std::vector<int> missing;
    for (int slot = 0; slot < 16; ++slot) {
        if (!fs::exists(app->patches.patchPath(slot))) missing.push_back(slot);
    }
    ASSERT_FALSE(missing.empty()) << "the limit cut the fill short";
    ASSERT_LT(missing.size(), 16u);
    const int mine = missing.back();
    std::ofstream(app->patches.patchPath(mine)) << "MINE\n";

    makeApp()->session.prepareUserPatches();
    for (int slot = 0; slot < 16; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(fileText(app->patches.patchPath(slot)),
                  slot == mine ? "MINE\n" : fileText(performances[slot]));
    }
    // Complete now: a slot the user empties stays empty.
    fs::remove(app->patches.patchPath(2));
    makeApp()->session.prepareUserPatches();
    EXPECT_FALSE(fs::exists(app->patches.patchPath(2)));
}

TEST(FactoryFill, OnlyPerformancesAreCopiedAndAnUnwritableFolderIsReported) {
    TemporaryHome home;
    const fs::path bank = home.path() / "bank";
    fs::create_directories(bank);
    std::ofstream(bank / "01-good.kva") << "KELO_VA_PATCH 3\nNAME \"GOOD\"\n";
    std::ofstream(bank / "02-foreign.kva") << "KELO_VA_PATCH 8\n";
    std::ofstream(bank / "03-note.txt") << "not a performance file";
    fs::create_directories(bank / "04-folder.kva");
    const app::FactoryFill fill = app::fillEmptySlots(bank, home.path() / "slots");
    EXPECT_EQ(fill.filled, std::vector<int>{0});
    EXPECT_EQ(fill.skipped, std::vector<int>{1});
    EXPECT_TRUE(fs::exists(home.path() / "slots" / "patch-01.kva"));
    EXPECT_FALSE(fs::exists(home.path() / "slots" / "patch-02.kva"));

    std::ofstream(home.path() / "file") << "x";
    EXPECT_TRUE(app::fillEmptySlots(bank, home.path() / "file" / "slots").folderFailed);
    EXPECT_TRUE(app::factoryPerformances(home.path() / "missing").empty());
}

}  // namespace
