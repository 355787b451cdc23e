// Audio export: the sample conversion, the WAV header and size, the recording state machine, the
// Save As dialog (stand-in programs on PATH), failed writes that keep the audio, the shutdown
// save, and the file read back by sox.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "app/shell/va_app.h"
#include "formats/wave_file.h"
#include "tests/allocation_counter.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;

std::string upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Puts a program of that name on a fresh PATH, with the given shell script as its body.
class StandInPath {
public:
    StandInPath(const fs::path& directory, const std::string& name, const std::string& body)
        : previous(std::getenv("PATH") ? std::getenv("PATH") : "") {
        fs::create_directories(directory);
        if (!name.empty()) {
            std::ofstream(directory / name) << "#!/bin/sh\n" << body << "\n";
            fs::permissions(directory / name, fs::perms::owner_all);
        }
        ::setenv("PATH", directory.c_str(), 1);
    }
    ~StandInPath() { ::setenv("PATH", previous.c_str(), 1); }

private:
    std::string previous;
};

// A folder as the program makes one for its takes: only its owner may enter it.
void makePrivateFolder(const fs::path& folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

void capture(app::VaApp& app, std::size_t frames) {
    app.audioExport.toggleAudioExport();
    std::vector<float> block(2 * frames);
    app.synth.noteOn(57, 127);
    app.synth.render(block.data(), frames);
    app.audioExport.exportRecorder.capture(block.data(),
                                           frames);  // as the audio callback hands it over
    app.audioExport.toggleAudioExport();
}

TEST(AudioExport, TheRecordingStateMachine) {
    auto app = makeApp();
    app->audioExport.toggleAudioExport();
    EXPECT_TRUE(app->audioExport.exportRecording);
    EXPECT_EQ(app->status.text, "AUDIO EXPORT RECORDING // 48K 24BIT");
    EXPECT_EQ(app->status.until, 0u);
    app->audioExport.toggleAudioExport();  // nothing captured
    EXPECT_FALSE(app->audioExport.exportRecording || app->audioExport.exportHeld ||
                 app->audioExport.exportSaveRequested);
    EXPECT_EQ(app->status.text, "EXPORT EMPTY // NOTHING TO SAVE");

    capture(*app, 100);
    EXPECT_TRUE(app->audioExport.exportHeld && app->audioExport.exportSaveRequested);
    EXPECT_EQ(app->status.text, "EXPORT CAPTURED // CHOOSE SAVE DESTINATION");
    app->audioExport.exportSaveRequested = false;
    app->audioExport.toggleAudioExport();  // held: asks again, keeps the audio
    EXPECT_TRUE(app->audioExport.exportSaveRequested);
    EXPECT_EQ(app->audioExport.exportRecorder.capturedFrames(), 100u);
    EXPECT_EQ(app->status.text, "EXPORT READY // CHOOSE SAVE DESTINATION");
}

TEST(AudioExport, OneSecondGivesTheRightHeaderAndSize) {
    TemporaryHome home;
    StandInPath noDialog(home.path() / "bin", "", "");
    auto app = makeApp();
    capture(*app, 48000);
    ASSERT_TRUE(app->audioExport.finishAudioExport(true));  // no dialog program: the default path
    const fs::path written = app->audioExport.exportPath;
    EXPECT_EQ(written.parent_path(), app->audioExport.exportDirectory());
    EXPECT_EQ(written.filename().string().rfind("KeloVA-", 0), 0u);
    EXPECT_EQ(written.extension(), ".wav");
    const std::string file = fileText(written);
    ASSERT_EQ(file.size(), 288044u);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(file[at])) |
               std::uint32_t(std::uint8_t(file[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(file[at + 2])) << 16 |
               std::uint32_t(std::uint8_t(file[at + 3])) << 24;
    };
    auto u16 = [&](std::size_t at) { return u32(at) & 0xFFFFu; };
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), 288036u);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);
    EXPECT_EQ(u16(22), 2u);
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(28), 288000u);
    EXPECT_EQ(u16(32), 6u);
    EXPECT_EQ(u16(34), 24u);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 288000u);
    EXPECT_FALSE(app->audioExport.exportRecorder.holdsAudio());
    EXPECT_FALSE(app->audioExport.exportHeld);
    // The message names where the file went, the home folder as "~".
    EXPECT_EQ(app->status.text,
              "EXPORTED // " + upper("~/" + written.lexically_relative(home.path()).string()));
}

TEST(AudioExport, TheSaveAsDialogChoosesOrCancels) {
    TemporaryHome home;
    const fs::path chosen = home.path() / "takes" / "take-one";
    {
        // The stand-in answers as zenity does: the path on standard output, exit code 0.
        StandInPath dialog(home.path() / "bin", "zenity", "echo '" + chosen.string() + "'");
        auto app = makeApp();
        capture(*app, 480);
        ASSERT_TRUE(app->audioExport.finishAudioExport(true));
        EXPECT_TRUE(fs::exists(home.path() / "takes" / "take-one.wav"));  // extension added
        EXPECT_EQ(app->status.text, "EXPORTED // ~/TAKES/TAKE-ONE.WAV");
    }
    {
        StandInPath dialog(home.path() / "bin2", "zenity", "exit 1");
        auto app = makeApp();
        capture(*app, 480);
        EXPECT_FALSE(app->audioExport.finishAudioExport(true));
        EXPECT_TRUE(app->audioExport.exportHeld);
        EXPECT_EQ(fs::file_size(app->audioExport.exportRecorder.takePath()), 44u + 480u * 6u);
        EXPECT_EQ(app->status.text, "SAVE AS CANCELLED // EXPORT HELD IN MEMORY");
    }
    {
        // kdialog when there is no zenity; its arguments arrive as given, never through a shell.
        StandInPath dialog(home.path() / "bin3", "kdialog",
                           "printf '%s\\n' \"$3\" > '" + (home.path() / "args").string() +
                               "'; echo '" + (home.path() / "k.wav").string() + "'");
        auto app = makeApp();
        capture(*app, 480);
        ASSERT_TRUE(app->audioExport.finishAudioExport(true));
        EXPECT_TRUE(fs::exists(home.path() / "k.wav"));
        EXPECT_EQ(fileText(home.path() / "args"), "*.wav|Wave audio (*.wav)\n*|All files (*.*)\n");
    }
}

TEST(AudioExport, AFailedWriteKeepsTheAudio) {
    TemporaryHome home;
    // A file name leading to /dev/full: opening works, every write fails for lack of space.
    fs::create_symlink("/dev/full", home.path() / "full.wav");
    StandInPath dialog(home.path() / "bin", "zenity",
                       "echo '" + (home.path() / "full.wav").string() + "'");
    auto app = makeApp();
    capture(*app, 4800);
    EXPECT_FALSE(app->audioExport.finishAudioExport(true));
    EXPECT_EQ(app->status.text, "EXPORT WRITE FAILED // AUDIO HELD");
    EXPECT_TRUE(app->audioExport.exportHeld);
    EXPECT_EQ(fs::file_size(app->audioExport.exportRecorder.takePath()), 44u + 4800u * 6u);

    std::ofstream(home.path() / "blocker") << "x";
    StandInPath blocked(home.path() / "bin2", "zenity",
                        "echo '" + (home.path() / "blocker" / "x.wav").string() + "'");
    EXPECT_FALSE(app->audioExport.finishAudioExport(true));
    EXPECT_EQ(app->status.text, "EXPORT FOLDER UNAVAILABLE // AUDIO HELD");
    EXPECT_EQ(fs::file_size(app->audioExport.exportRecorder.takePath()), 44u + 4800u * 6u);
}

TEST(AudioExport, HeldAudioIsWrittenAtShutdownElseToTheWorkingDirectory) {
    TemporaryHome home;
    fs::path directory;
    {
        auto app = makeApp();
        capture(*app, 480);
        directory = app->audioExport.exportDirectory();
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(directory))
        files += entry.path().extension() == ".wav";
    EXPECT_EQ(files, 1);

    // No export folder can be made: the working directory takes the file.
    std::ofstream(home.path() / "blocker") << "x";
    ::setenv("XDG_DATA_HOME", (home.path() / "blocker" / "data").c_str(), 1);
    ::setenv("HOME", (home.path() / "blocker").c_str(), 1);
    {
        auto app = makeApp();
        capture(*app, 480);
    }
    files = 0;
    for (const auto& entry : fs::directory_iterator(home.path())) {
        files += entry.path().extension() == ".wav" &&
                 entry.path().filename().string().rfind("KeloVA-", 0) == 0;
    }
    EXPECT_EQ(files, 1);
}

// A recording far past two minutes, with the audio callback's side counted for allocations
// (none) while the UI side streams the take to disk; the WAV holds exactly what was played.
TEST(AudioExport, ALongRecordingNeverAllocatesOnTheAudioThread) {
    TemporaryHome home;
    auto app = makeApp();
    app->synth.noteOn(45, 100);
    app->audioExport.toggleAudioExport();
    constexpr std::size_t kBlock = 256;
    constexpr std::size_t kBlocks = 48000 * 130 / kBlock;  // 130 s
    std::atomic<bool> done{false};
    std::size_t allocations = 0;
    std::string played;  // the 24-bit codes of every sample handed over
    played.reserve(kBlocks * kBlock * 6);
    std::thread audio([&] {
        std::vector<float> buffer(2 * kBlock);
        std::vector<unsigned char> codes(6 * kBlock);
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t block = 0; block < kBlocks; ++block) {
            // Twenty times faster than a device asks, so the test is short but the UI side
            // still keeps up as it would.
            std::this_thread::sleep_until(start + std::chrono::microseconds(block * 5333 / 20));
            {
                const std::lock_guard<std::mutex> lock(app->appMutex);
                const std::size_t before = probe::countedAllocations();
                probe::countAllocationsOnThisThread(true);
                app->renderAudio(buffer.data(), kBlock);
                probe::countAllocationsOnThisThread(false);
                allocations += probe::countedAllocations() - before;
            }
            for (std::size_t i = 0; i < 2 * kBlock; ++i)
                formats::encodeSample24(buffer[i], codes.data() + 3 * i);
            played.append(reinterpret_cast<const char*>(codes.data()), codes.size());
        }
        done = true;
    });
    while (!done) {
        app->audioExport.serviceAudioExport();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    audio.join();
    {
        const std::lock_guard<std::mutex> lock(app->appMutex);
        app->audioExport.toggleAudioExport();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(app->audioExport.exportRecorder.droppedFrames(), 0u);
    EXPECT_EQ(app->audioExport.exportRecorder.capturedFrames(), kBlocks * kBlock);
    ASSERT_TRUE(app->audioExport.finishAudioExport(false));
    const std::string file = fileText(app->audioExport.exportPath);
    ASSERT_EQ(file.size(), 44u + played.size());
    EXPECT_TRUE(file.compare(44, std::string::npos, played) == 0);
}

// At the size limit the recording stops by itself, says so and offers the take for saving.
TEST(AudioExport, ATakeStopsAtTheWaveSizeLimit) {
    TemporaryHome home;
    auto app = makeApp();
    app->audioExport.exportRecorder.setTakeLimit(6 * 1000);
    app->audioExport.toggleAudioExport();
    std::vector<float> block(2 * 600, 0.5f);
    app->audioExport.exportRecorder.capture(block.data(), 600);
    app->audioExport.serviceAudioExport();
    EXPECT_TRUE(app->audioExport.exportRecording);
    app->audioExport.exportRecorder.capture(block.data(), 600);
    // The dialog answers after a while; the main loop goes on meanwhile.
    const fs::path chosen = home.path() / "full.wav";
    StandInPath dialog(home.path() / "bin", "zenity",
                       "/bin/sleep 0.5; echo '" + chosen.string() + "'");
    app->audioExport.serviceAudioExport();
    EXPECT_FALSE(app->audioExport.exportRecording);
    EXPECT_TRUE(app->audioExport.exportHeld);
    EXPECT_EQ(app->status.text, "EXPORT FULL // 4 GB WAV LIMIT");
    EXPECT_TRUE(app->audioExport.saveAsDialog.running());
    for (int pass = 0; pass < 300 && app->audioExport.exportHeld; ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        app->audioExport.serviceAudioExport();
    }
    EXPECT_FALSE(app->audioExport.exportHeld);
    EXPECT_EQ(fs::file_size(chosen), 44u + 6000u);
}

// A take left behind by a crash or a kill is completed and kept beside the exports at the next
// start, with a message; one another instance is still recording is left alone.
TEST(AudioExport, ATakeLeftByACrashIsRecoveredAtTheNextStart) {
    TemporaryHome home;
    fs::path exports;
    fs::path takes;
    formats::WaveFileWriter live;
    {
        auto app = makeApp();
        exports = app->audioExport.exportDirectory();
        takes = app->audioExport.takeFolders().front();
        makePrivateFolder(takes);
        formats::WaveFileWriter crashed;
        ASSERT_TRUE(crashed.open(takes / ".KeloVA-20260101-120000.take", 48000));
        std::vector<float> block(2 * 4800, 0.25f);
        ASSERT_TRUE(crashed.append(block.data(), 4800));
        crashed.abandon();
        ASSERT_TRUE(live.open(takes / ".KeloVA-20260101-130000.Ab12Cd.take", 48000));
    }
    auto app = makeApp();
    app->audioExport.recoverExportTakes();
    const fs::path kept = exports / "KeloVA-20260101-120000-recovered.wav";
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(fs::file_size(kept), 44u + 4800u * 6u);
    EXPECT_EQ(app->status.text,
              "TAKE RECOVERED // " + upper("~/" + kept.lexically_relative(home.path()).string()));
    EXPECT_FALSE(fs::exists(takes / ".KeloVA-20260101-120000.take"));
    EXPECT_TRUE(fs::exists(takes / ".KeloVA-20260101-130000.Ab12Cd.take"));
    EXPECT_FALSE(fs::exists(exports / "KeloVA-20260101-130000-recovered.wav"));
}

// Replacing an export on another file system goes through a complete copy beside it: a write
// that fails part way leaves the old file as it was and the audio held.
TEST(AudioExport, AFailedOverwriteLeavesTheOldFile) {
    TemporaryHome home;
    const fs::path shared = "/dev/shm/kelo-export-" + std::to_string(::getpid());
    fs::create_directories(shared);
    ASSERT_NE(fs::status(shared).type(), fs::file_type::not_found);
    const fs::path old = shared / "take.wav";
    std::ofstream(old) << "the old take";
    StandInPath dialog(home.path() / "bin", "zenity", "echo '" + old.string() + "'");
    auto app = makeApp();
    capture(*app, 48000);
    ASSERT_TRUE(app->audioExport.exportRecorder.completeTake(
        app->audioExport.takeFolders()));  // streamed while recording

    struct rlimit previous;
    ::getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 65536;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const bool written = app->audioExport.finishAudioExport(true);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(app->status.text, "EXPORT WRITE FAILED // AUDIO HELD");
    EXPECT_EQ(fileText(old), "the old take");
    // Nothing beside the old file: the copy that failed is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    ASSERT_TRUE(
        app->audioExport.finishAudioExport(true));  // room again: the same audio replaces it
    EXPECT_EQ(fs::file_size(old), 44u + 48000u * 6u);
    fs::remove_all(shared);
}

}  // namespace

namespace {

// An unfinished take at path, as a crash leaves one.
void leaveTake(const fs::path& path, std::size_t frames) {
    formats::WaveFileWriter writer;
    ASSERT_TRUE(writer.open(path, 48000));
    std::vector<float> block(2 * frames, 0.25f);
    ASSERT_TRUE(writer.append(block.data(), frames));
    writer.abandon();
}

std::size_t entriesIn(const fs::path& folder) {
    std::error_code error;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder, error), fs::directory_iterator()));
}

// Recovery adopts only the takes this program left for this user: regular files of this user's,
// with one name, in a folder only this user may enter. A link (to the user's own WAV elsewhere),
// a second name of a file kept elsewhere, another user's file, or anything in a shared folder is
// left exactly as it is and nothing reaches the exports.
TEST(AudioExport, RecoveryTakesOnlyThisUsersOwnTakesFromAPrivateFolder) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        bool needsRoot;
        bool recovered;
        std::function<void(const fs::path& folder, const fs::path& elsewhere)> setUp;
    };
    const fs::path take = ".KeloVA-20260101-120000.Ab12Cd.take";
    const Case cases[] = {
        {"this user's take", false, true,
         [&](const fs::path& folder, const fs::path&) { leaveTake(folder / take, 480); }},
        {"a link to a WAV elsewhere", false, false,
         [&](const fs::path& folder, const fs::path& elsewhere) {
             leaveTake(elsewhere / "song.wav", 480);
             std::ofstream(elsewhere / "song.wav", std::ios::app)
                 << std::string("LIST\4\0\0\0INFO", 12);
             fs::create_symlink(elsewhere / "song.wav", folder / take);
         }},
        {"a second name of a WAV elsewhere", false, false,
         [&](const fs::path& folder, const fs::path& elsewhere) {
             leaveTake(elsewhere / "song.wav", 480);
             fs::create_hard_link(elsewhere / "song.wav", folder / take);
         }},
        {"a take in a folder everyone may write into", false, false,
         [&](const fs::path& folder, const fs::path&) {
             fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit,
                             fs::perm_options::replace);
             leaveTake(folder / take, 480);
         }},
        {"a take in a folder others may read", false, false,
         [&](const fs::path& folder, const fs::path&) {
             fs::permissions(folder,
                             fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec,
                             fs::perm_options::replace);
             leaveTake(folder / take, 480);
         }},
        {"another user's take", true, false,
         [&](const fs::path& folder, const fs::path&) {
             leaveTake(folder / take, 480);
             ASSERT_EQ(::chown((folder / take).c_str(), 65534, 65534), 0);
         }},
        {"a take in another user's folder", true, false,
         [&](const fs::path& folder, const fs::path&) {
             leaveTake(folder / take, 480);
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root) {
            std::printf("skipped without root: %s\n", c.name);
            continue;
        }
        TemporaryHome home;
        const fs::path folder = home.path() / "takes";
        const fs::path elsewhere = home.path() / "music";
        const fs::path keep = home.path() / "exports";
        makePrivateFolder(folder);
        fs::create_directories(elsewhere);
        c.setUp(folder, elsewhere);
        const std::string before = fileText(folder / take);
        const bool link = fs::is_symlink(folder / take);
        const std::vector<fs::path> kept = app::ExportRecorder::recoverTakes({folder}, keep);
        if (c.recovered) {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0], keep / "KeloVA-20260101-120000-recovered.wav");
            EXPECT_EQ(fs::file_size(kept[0]), 44u + 480u * 6u);
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder / take)));
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_EQ(entriesIn(keep), 0u);
            EXPECT_EQ(fs::is_symlink(folder / take), link);
            EXPECT_TRUE(fileText(folder / take) == before);
            if (fs::exists(elsewhere / "song.wav")) {
                EXPECT_TRUE(fileText(elsewhere / "song.wav") == before);
            }
        }
    }
}

// A take streams into a folder of its own that only this user may enter, never the shared
// temporary folder itself, under a name nobody can know in advance: a link planted at the name
// a take would have had is not followed, and a take folder someone opened to others is passed
// over.
TEST(AudioExport, TakesStreamIntoAPrivateFolderUnderNewNames) {
    TemporaryHome home;
    {
        auto app = makeApp();
        for (const fs::path& folder : app->audioExport.takeFolders())
            EXPECT_NE(folder, fs::temp_directory_path());
        app->audioExport.toggleAudioExport();
        std::vector<float> block(2 * 480, 0.25f);
        app->audioExport.exportRecorder.capture(block.data(), 480);
        app->audioExport.serviceAudioExport();
        const fs::path take = app->audioExport.exportRecorder.takePath();
        ASSERT_FALSE(take.empty());
        struct stat info {};
        ASSERT_EQ(::lstat(take.parent_path().c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        ASSERT_EQ(::lstat(take.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_NE(take.parent_path(), app->audioExport.exportDirectory());
        app->audioExport.toggleAudioExport();
        app->audioExport.exportSaveRequested = false;
    }

    const fs::path folder = home.path() / "takes";
    makePrivateFolder(folder);
    const fs::path victim = home.path() / "victim.wav";
    std::ofstream(victim) << "VICTIM";
    fs::create_symlink(victim, folder / ".fixed.take");
    app::ExportRecorder recorder;
    recorder.prepare(48000);
    recorder.beginTake("fixed");
    std::vector<float> block(2 * 480, 0.25f);
    recorder.capture(block.data(), 480);
    EXPECT_EQ(recorder.drain({folder}), app::ExportRecorder::Progress::Fine);
    EXPECT_EQ(fileText(victim), "VICTIM");
    EXPECT_TRUE(fs::is_symlink(folder / ".fixed.take"));
    EXPECT_EQ(recorder.takePath().parent_path(), folder);
    EXPECT_NE(recorder.takePath().filename(), ".fixed.take");

    const fs::path open = home.path() / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    const fs::path closed = home.path() / "closed";
    recorder.beginTake("second");
    recorder.capture(block.data(), 480);
    EXPECT_EQ(recorder.drain({open, closed}), app::ExportRecorder::Progress::Fine);
    EXPECT_EQ(recorder.takePath().parent_path(), closed);
    EXPECT_EQ(entriesIn(open), 0u);
}

// Saving a take: onto a link, the file the link leads to is replaced and the link stays; onto a
// pipe or a device, nothing is written and the take is kept.
TEST(AudioExport, ATakeSavedOntoALinkOrADevice) {
    TemporaryHome home;
    const fs::path folder = home.path() / "takes";
    const fs::path music = home.path() / "music";
    fs::create_directories(music);
    std::ofstream(music / "song.wav") << "OLD";
    fs::create_symlink(music / "song.wav", home.path() / "song.wav");
    std::vector<float> block(2 * 480, 0.25f);
    auto record = [&](app::ExportRecorder& recorder) {
        recorder.prepare(48000);
        recorder.beginTake("take");
        recorder.capture(block.data(), 480);
        ASSERT_TRUE(recorder.completeTake({folder}));
    };
    app::ExportRecorder recorder;
    record(recorder);
    ASSERT_TRUE(recorder.moveTakeTo(home.path() / "song.wav"));
    EXPECT_TRUE(fs::is_symlink(home.path() / "song.wav"));
    EXPECT_EQ(fs::file_size(music / "song.wav"), 44u + 480u * 6u);
    EXPECT_EQ(entriesIn(music), 1u);
    EXPECT_EQ(entriesIn(folder), 0u);

    // A pipe someone reads from, and a device where one can be made: neither takes the audio.
    const fs::path pipe = home.path() / "pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::vector<std::pair<fs::path, fs::file_type>> refused = {{pipe, fs::file_type::fifo}};
    const fs::path device = home.path() / "null.wav";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        refused.push_back({device, fs::file_type::character});
    }
    for (const auto& [target, type] : refused) {
        SCOPED_TRACE(target.string());
        record(recorder);
        EXPECT_FALSE(recorder.moveTakeTo(target));
        EXPECT_EQ(fs::symlink_status(target).type(), type);
        char byte = 0;
        EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing reached the pipe
        ASSERT_FALSE(recorder.takePath().empty());
        EXPECT_EQ(fs::file_size(recorder.takePath()), 44u + 480u * 6u);
    }
    ::close(reader);
}

}  // namespace
