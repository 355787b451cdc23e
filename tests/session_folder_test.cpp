// The folder a session manager names, and the program's files in it, when someone else had a
// hand in the path: relative paths, links of another user's along the way or in the folder, and
// a folder that is not the user's own. A second user is played by handing links and folders to
// the "nobody" account, which needs root; as anyone else those cases are skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/midi/midi_learn.h"
#include "app/files/session_folder.h"
#include "app/files/session_store.h"
#include "formats/patch_file.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A link at where to target, belonging to the other user.
void plantLink(const fs::path& target, const fs::path& where) {
    fs::create_symlink(target, where);
    ASSERT_EQ(::lchown(where.c_str(), kOtherUser, kOtherUser), 0);
}

class SessionFolderTest : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "playing a second user needs root";
        // The other user's own corner, and a file of the user's that must never change.
        attacker = home.path() / "attacker";
        fs::create_directories(attacker);
        ASSERT_EQ(::chown(attacker.c_str(), kOtherUser, kOtherUser), 0);
        victim = home.path() / "precious.txt";
        std::ofstream(victim) << "untouched";
    }

    TemporaryHome home;
    fs::path attacker;
    fs::path victim;
};

TEST(SessionFolder, OnlyAnAbsolutePathIsTakenAndAMissingFolderIsMade) {
    TemporaryHome home;
    std::string refusal;
    EXPECT_FALSE(app::prepareSessionFolder("relative/Kelo VA.nKELO", refusal));
    EXPECT_NE(refusal.find("not absolute"), std::string::npos) << refusal;
    EXPECT_FALSE(fs::exists(home.path() / "relative")) << "made relative to the working folder";

    const fs::path made = home.path() / "studio" / "Kelo VA.nKELO";
    EXPECT_TRUE(app::prepareSessionFolder(made, refusal)) << refusal;
    EXPECT_TRUE(fs::is_directory(made));
    // The user's own links are followed.
    fs::create_symlink(home.path() / "studio", home.path() / "shortcut");
    EXPECT_TRUE(app::prepareSessionFolder(home.path() / "shortcut" / "Kelo VA.nKELO", refusal))
        << refusal;
}

TEST_F(SessionFolderTest, APathThroughAnotherUsersLinkOrIntoTheirFolderIsRefused) {
    const fs::path etc = home.path() / "etc";
    fs::create_directories(etc);
    plantLink(etc, attacker / "session");
    // The other user's link behind a link of the user's own is found as well.
    fs::create_symlink(attacker / "session", home.path() / "mine");
    struct Case {
        fs::path folder;
        const char* words;
    };
    for (const Case& refused : {
             Case{attacker / "session", "link of another user"},
             Case{attacker / "session" / "Kelo VA.nKELO", "link of another user"},
             Case{home.path() / "mine" / "Kelo VA.nKELO", "link of another user"},
             Case{attacker, "belongs to another user"},
         }) {
        std::string refusal;
        EXPECT_FALSE(app::prepareSessionFolder(refused.folder, refusal)) << refused.folder;
        EXPECT_NE(refusal.find(refused.words), std::string::npos) << refusal;
    }
    EXPECT_TRUE(fs::is_empty(etc)) << "a folder was made through the link";
}

TEST_F(SessionFolderTest, TheProgramsFilesNeverGoThroughAnotherUsersLink) {
    // The user's own folder, into which the other user managed to put links.
    const fs::path folder = home.path() / "session";
    fs::create_directories(folder);
    plantLink(victim, folder / "session.kva");
    plantLink(victim, folder / "midi-learn.txt");

    app::SessionStore store(folder / "session.kva");
    auto contents = std::make_unique<formats::PatchContents>();
    int slot = 0;
    EXPECT_EQ(store.read(*contents, slot), app::SessionStore::Restore::Damaged);
    EXPECT_FALSE(fs::is_symlink(folder / "session.kva")) << "the link stays in the way";
    plantLink(victim, folder / "session.kva");
    const auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    formats::capturePatch(*synth, "INIT VA", store.captureBuffer());
    EXPECT_FALSE(store.writeFinal(0));

    app::MidiLearn learn;
    EXPECT_FALSE(learn.load(folder / "midi-learn.txt"));
    EXPECT_FALSE(learn.save(folder / "midi-learn.txt"));
    EXPECT_EQ(textOf(victim), "untouched");

    // A link of the user's own is followed, as before.
    fs::remove(folder / "session.kva");
    const fs::path elsewhere = home.path() / "kept.kva";
    fs::create_symlink(elsewhere, folder / "session.kva");
    formats::capturePatch(*synth, "INIT VA", store.captureBuffer());
    EXPECT_TRUE(store.writeFinal(0));
    EXPECT_TRUE(fs::is_symlink(folder / "session.kva"));
    EXPECT_NE(textOf(elsewhere).find("INIT VA"), std::string::npos);
}

}  // namespace
