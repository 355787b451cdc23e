// The real program when things go wrong around it: killed while recording, a Save As dialog left
// open or quit under, no display, no audio output (from the desktop and from a terminal), an error
// in the main loop, a file-size limit.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;
constexpr double kRate = 48000.0;

// Whether a child process still runs (it has not ended, not even as a zombie).
bool stillRunning(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid;
    std::string name;
    std::string state;
    return static_cast<bool>(stat >> pid >> name >> state) && state != "Z";
}

class RobustnessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready()) << "no virtual display";
        home = e2e::makeTemporaryDirectory();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    // The user's folders stay in home across runs of the program.
    std::vector<std::string> userEnvironment(std::vector<std::string> extra = {}) const {
        extra.push_back("HOME=" + home);
        extra.push_back("XDG_DATA_HOME=" + home + "/data");
        return extra;
    }
    fs::path exports() const { return fs::path(home) / "data" / "Kelo" / "Kelo VA" / "Exports"; }
    // A stand-in for the desktop's Save As dialog: the shell body runs as "zenity".
    std::string dialogPath(const std::string& body) const {
        const fs::path bin = fs::path(home) / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "zenity") << "#!/bin/sh\n" << body << "\n";
        fs::permissions(bin / "zenity", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        return "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin");
    }
    void start(e2e::AppRun& app) {
        window = e2e::startAndFocus(app);
        ASSERT_FALSE(window.empty()) << app.log();
    }
    void keys(std::initializer_list<std::string> names) { ASSERT_TRUE(e2e::pressKeys(names)); }
    void hold(const std::string& key, double seconds) { ASSERT_TRUE(e2e::holdKey(key, seconds)); }
    // The exported or recovered WAVs in the export folder whose names contain part.
    std::vector<fs::path> waves(const std::string& part) const {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator entry(exports(), error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (name.find(part) != std::string::npos && entry->path().extension() == ".wav") {
                found.push_back(entry->path());
            }
        }
        return found;
    }
    // The held note C4 is in the take: its pitch over 0.3 s after its start.
    static void expectMiddleC(const fs::path& wave) {
        unsigned rate = 0;
        const std::vector<float> left = e2e::waveLeft(wave.string(), rate);
        EXPECT_EQ(rate, 48000u);
        long onset = 0;
        while (onset < long(left.size()) && std::fabs(left[onset]) < 1e-4f)
            ++onset;
        ASSERT_LT(onset + long(0.45 * kRate), long(left.size())) << wave;
        EXPECT_NEAR(e2e::peakFrequency(left, onset + long(0.1 * kRate), long(0.3 * kRate), 200.0,
                                       330.0, kRate),
                    261.63, 1.5);
    }

    e2e::VirtualDisplay display;
    std::string home;
    std::string window;
};

TEST_F(RobustnessTest, AKillDuringARecordingLeavesATakeRecoveredAtTheNextStart) {
    {
        e2e::AppRun app(display.name(), userEnvironment());
        start(app);
        keys({"F7"});
        hold("q", 1.0);
        e2e::sleepSeconds(0.3);  // the take streams to disk as it records
        app.signal(SIGKILL);
        EXPECT_EQ(app.wait(5.0), 128 + SIGKILL);
    }
    EXPECT_TRUE(waves("").empty());
    e2e::AppRun app(display.name(), userEnvironment());
    start(app);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10.0), 0) << app.log();
    const std::vector<fs::path> recovered = waves("-recovered");
    ASSERT_EQ(recovered.size(), 1u) << app.log();
    const std::uintmax_t bytes = fs::file_size(recovered[0]);
    EXPECT_EQ((bytes - 44) % 6, 0u);
    EXPECT_GT(bytes, 44 + std::uintmax_t(0.8 * kRate) * 6);
    expectMiddleC(recovered[0]);
}

// While the dialog is open the panel keeps playing and drawing; its answer saves the take.
TEST_F(RobustnessTest, TheSaveAsDialogLeavesThePanelPlaying) {
    const fs::path chosen = fs::path(home) / "during.wav";
    e2e::AppRun app(display.name(),
                    userEnvironment({dialogPath("/bin/sleep 6; echo '" + chosen.string() + "'")}));
    start(app);
    keys({"F7"});
    hold("q", 0.6);
    keys({"F7"});  // the dialog opens and stays for six seconds
    e2e::sleepSeconds(0.3);
    e2e::Screenshot before;
    ASSERT_TRUE(e2e::captureWindow(display.name(), window, before));
    keys({"F4"});  // the patch page
    const long pressed = app.framesWritten();
    hold("e", 1.2);
    e2e::Screenshot after;
    ASSERT_TRUE(e2e::captureWindow(display.name(), window, after));
    EXPECT_FALSE(fs::exists(chosen)) << "the dialog had not answered yet";
    for (int i = 0; i < 120 && !fs::exists(chosen); ++i)
        e2e::sleepSeconds(0.1);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10.0), 0) << app.log();

    ASSERT_TRUE(fs::exists(chosen));
    expectMiddleC(chosen);
    const std::vector<float> left = app.leftChannel();
    ASSERT_GT(long(left.size()), pressed + long(1.0 * kRate));
    // Late in the held key, so a busy machine's slow start of the note does not matter.
    EXPECT_NEAR(e2e::peakFrequency(left, pressed + long(0.7 * kRate), long(0.3 * kRate), 250.0,
                                   420.0, kRate),
                329.63, 1.5);  // E4, played while the dialog was open
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    EXPECT_NE(before.rgba, after.rgba) << "the window was not drawn while the dialog was open";
}

TEST_F(RobustnessTest, AQuitWhileTheDialogIsOpenStillSavesTheTake) {
    e2e::AppRun app(display.name(),
                    userEnvironment({dialogPath("/bin/sleep 60; echo /nowhere/x.wav")}));
    start(app);
    keys({"F7"});
    hold("q", 0.6);
    keys({"F7"});
    e2e::sleepSeconds(0.5);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10.0), 0) << app.log();
    const std::vector<fs::path> saved = waves("KeloVA-");
    ASSERT_EQ(saved.size(), 1u) << app.log();
    expectMiddleC(saved[0]);
}

TEST_F(RobustnessTest, WithoutADisplayItSaysSoAndExitsWithOne) {
    e2e::AppRun app("", userEnvironment({"WAYLAND_DISPLAY="}));
    EXPECT_EQ(app.wait(20.0), 1) << app.log();
    EXPECT_NE(app.log().find("Kelo VA initialization failed: no display"), std::string::npos)
        << app.log();
}

// A start without any audio output names what it tried and what to do, and exits with one. Not
// started from a terminal (as from the desktop's menu), it says so in a message box too, and ends
// once the box is closed.
TEST_F(RobustnessTest, WithoutAnAudioOutputItSaysWhatWasTriedAndExitsWithOne) {
    e2e::AppRun app(display.name(), userEnvironment({"SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"}));
    const std::string box = app.waitForMessageBox(20.0);
    ASSERT_FALSE(box.empty()) << "no message box\n" << app.log();
    e2e::Screenshot shot;
    ASSERT_TRUE(e2e::captureWindow(display.name(), box, shot));
    e2e::savePng(shot, KELO_TEST_ARTIFACTS "/start-failure-box.png");
    EXPECT_GT(shot.width, 300);
    // The program waits on the box, and ends once it is closed.
    e2e::sleepSeconds(0.3);
    EXPECT_TRUE(stillRunning(app.processId())) << "it ended before the box was closed";
    ASSERT_TRUE(e2e::AppRun::closeMessageBox(box));
    EXPECT_EQ(app.wait(20.0), 1) << app.log();
    const std::string log = app.log();
    EXPECT_NE(
        log.find("Kelo VA initialization failed: no audio output could be opened (tried alsa"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("SDL_AUDIODRIVER"), std::string::npos) << log;
}

// From a terminal the line there is enough: no box waits for a person.
TEST_F(RobustnessTest, FromATerminalAFailedStartShowsNoMessageBox) {
    const std::string log = home + "/terminal.log";
    // script(1) runs the program on a terminal of its own.
    e2e::Process run(
        {"script", "-qfec", KELO_VA_BINARY, log},
        e2e::environmentWith(userEnvironment({"DISPLAY=" + display.name(), "SDL_AUDIODRIVER=alsa",
                                              "AUDIODEV=hw:99", "ASAN_OPTIONS=detect_leaks=0"})),
        "/dev/null");
    EXPECT_EQ(run.wait(20.0), 1) << e2e::fileText(log);
    EXPECT_NE(e2e::fileText(log).find("Kelo VA initialization failed: no audio output"),
              std::string::npos)
        << e2e::fileText(log);
}

// An allocation that fails in the main loop (here, under an address-space limit, while a large
// file loads) ends the program with exit code 1 and a log line, and the recording still goes to
// disk on the way out.
TEST_F(RobustnessTest, AnErrorInTheMainLoopEndsWithOneAndKeepsTheRecording) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators end the process on exhaustion themselves";
#endif
    const fs::path patches = fs::path(home) / "data" / "Kelo" / "Kelo VA" / "Patches";
    fs::create_directories(patches);
    {
        std::ofstream big(patches / "patch-01.kva");
        big << "KELO_VA_PATCH 3\n" << std::string(15u << 20, ' ') << "\nP 20 0.5\n";
    }
    e2e::AppRun app(display.name(), userEnvironment());
    start(app);
    keys({"F7"});
    hold("q", 0.8);
    std::string status;
    {
        std::ifstream file("/proc/" + std::to_string(app.processId()) + "/status");
        std::stringstream text;
        text << file.rdbuf();
        status = text.str();
    }
    const std::size_t at = status.find("VmSize:");
    ASSERT_NE(at, std::string::npos);
    const long kilobytes = std::stol(status.substr(at + 7));
    const std::string limit = std::to_string((kilobytes + 8 * 1024) * 1024);
    ASSERT_EQ(e2e::runCommand({"prlimit", "--pid", std::to_string(app.processId()),
                               "--as=" + limit + ":" + limit}),
              0);
    keys({"F6", "F6"});
    EXPECT_EQ(app.wait(10.0), 1) << app.log();
    EXPECT_NE(app.log().find("Kelo VA stopped on an error"), std::string::npos) << app.log();
    const std::vector<fs::path> saved = waves("KeloVA-");
    ASSERT_EQ(saved.size(), 1u) << app.log();
    expectMiddleC(saved[0]);
}

// Under a file-size limit a save fails like any failed write; the program goes on.
TEST_F(RobustnessTest, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
    e2e::AppRun app(display.name(), userEnvironment());
    start(app);
    ASSERT_EQ(
        e2e::runCommand({"prlimit", "--pid", std::to_string(app.processId()), "--fsize=512:512"}),
        0);
    keys({"F5", "F5"});
    e2e::sleepSeconds(0.5);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10.0), 0) << app.log();
    EXPECT_TRUE(e2e::findFile(home, "patch-01.kva").empty());
}

}  // namespace
