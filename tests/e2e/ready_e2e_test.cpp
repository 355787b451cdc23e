// The real program as a new user meets it: the command line run from outside (help, version,
// rendering without a window or an audio device, exit codes, hostile files, restoring the
// factory slots), the first start with its factory performances, a panel that survives a
// restart, a damaged session, and the one start-up line in the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;
constexpr double kRate = 48000.0;

struct ProgramRun {
    int code = -1;
    std::string output;  // standard output and error together
};

// Runs the program to its end with arguments, in an environment without a display or a working
// audio driver: anything that tried to open a window or a device would fail.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& home,
                      double timeoutSeconds = 60.0) {
    std::vector<std::string> argv = {KELO_VA_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string log = home + "/run.log";
    fs::remove(log);
    e2e::Process process(
        argv,
        e2e::environmentWith({"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                              "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=none-such",
                              "ASAN_OPTIONS=detect_leaks=0"}),
        log);
    ProgramRun run;
    run.code = process.wait(timeoutSeconds);
    run.output = e2e::fileText(log);
    return run;
}

fs::path factoryFile(const std::string& stem) {
    return fs::path(KELO_FACTORY_DIR) / (stem + ".kva");
}

// The lines of a patch file that make up its sound and sequence, without its name.
std::string performanceLines(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::string kept;
    while (std::getline(in, line)) {
        if (line.rfind("NAME ", 0) != 0) kept += line + "\n";
    }
    return kept;
}

class ReadyTest : public testing::Test {
protected:
    void SetUp() override { home = e2e::makeTemporaryDirectory(); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    fs::path userFolder() const { return fs::path(home) / "data" / "Kelo" / "Kelo VA"; }
    fs::path patches() const { return userFolder() / "Patches"; }

    std::string home;
};

TEST_F(ReadyTest, HelpVersionAndMistakesOnTheCommandLine) {
    const ProgramRun help = runProgram({"--help"}, home);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--render IN.kva OUT.wav"), std::string::npos) << help.output;
    const ProgramRun version = runProgram({"--version"}, home);
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.output, "kelo-va 0.4.1\n");
    const ProgramRun bad = runProgram({"--frobnicate"}, home);
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("unknown option '--frobnicate'"), std::string::npos) << bad.output;
    const ProgramRun rate = runProgram({"--render", "a.kva", "b.wav", "--rate", "1000"}, home);
    EXPECT_EQ(rate.code, 2);
    EXPECT_FALSE(fs::exists(userFolder())) << "a command-line run made the user's folders";
}

TEST_F(ReadyTest, RenderWritesTheSequenceWithoutAWindowOrAnAudioDevice) {
    const std::string out = home + "/drift.wav";
    const ProgramRun run =
        runProgram({"--render", factoryFile("16-pulse-drift").string(), out, "--loops", "1"}, home);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("rendered 'Pulse Drift'"), std::string::npos) << run.output;
    unsigned rate = 0;
    const std::vector<float> left = e2e::waveLeft(out, rate);
    EXPECT_EQ(rate, 48000u);
    // One pass of 32 sixteenths at 118 BPM, then the tails.
    const long pass = long(std::ceil(32 * kRate * 15.0 / 118.0));
    ASSERT_GT(long(left.size()), pass);
    EXPECT_LT(long(left.size()), pass + long(31 * kRate));
    EXPECT_GT(e2e::rms(left, 0, pass), 0.05);
    EXPECT_LT(e2e::rms(left, long(left.size()) - 4800, 4800), 1e-5);
}

// `--render` in a Scala scale: the program reports the tuning it rendered in, and refuses a
// damaged scale with its line and reason and exit status 1, writing nothing.
TEST_F(ReadyTest, RenderTakesAScaleAndRefusesADamagedOne) {
    {
        std::ofstream quarter(home + "/quarter.scl");
        quarter << "quarter tones\n24\n";
        for (int step = 1; step <= 24; ++step)
            quarter << 50 * step << ".0\n";
    }
    std::ofstream(home + "/broken.scl") << "broken\n1\n3/0\n";
    const std::string out = home + "/tuned.wav";
    const std::string drift = factoryFile("16-pulse-drift").string();
    const ProgramRun run = runProgram(
        {"--render", drift, out, "--loops", "1", "--scale", home + "/quarter.scl"}, home);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("tuned by 'quarter.scl'"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(out));
    const ProgramRun broken = runProgram(
        {"--render", drift, home + "/none.wav", "--scale", home + "/broken.scl"}, home, 30.0);
    EXPECT_EQ(broken.code, 1) << broken.output;
    EXPECT_NE(broken.output.find("broken.scl': line 3: a ratio's denominator is 0"),
              std::string::npos)
        << broken.output;
    EXPECT_FALSE(fs::exists(home + "/none.wav"));
    const ProgramRun alone = runProgram({"--scale", home + "/quarter.scl"}, home);
    EXPECT_EQ(alone.code, 2) << alone.output;
    EXPECT_NE(alone.output.find("'--scale' goes with '--render'"), std::string::npos);
}

TEST_F(ReadyTest, RenderFailsWithAClearMessageOnBadInput) {
    std::ofstream(home + "/foreign.kva") << "KELO_VA_PATCH 12\nS 0 60 100\n";
    {
        std::ofstream big(home + "/huge.kva");
        big << "KELO_VA_PATCH 3\n" << std::string(17u << 20, '7') << "\n";
    }
    std::ofstream(home + "/noise.kva", std::ios::binary) << std::string(4096, '\xff');
    ::mkfifo((home + "/pipe.kva").c_str(), 0600);  // would hang a reader that waits on it
    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {home + "/missing.kva", "no such file"},
        {home + "/foreign.kva", "not a Kelo VA performance"},
        {home + "/huge.kva", "too large"},
        {home + "/noise.kva", "not a patch file"},
        {"/etc/passwd", "not a patch file"},
        {home + "/pipe.kva", "cannot read"},
        {factoryFile("07-warm-pad").string(), "no sequence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ProgramRun run = runProgram({"--render", c.input, home + "/out.wav"}, home, 30.0);
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(home + "/out.wav"));
    }
    // `--render a.kva b.kva`: the second performance is not replaced by the rendering.
    const std::string second = home + "/b.kva";
    fs::copy_file(factoryFile("07-warm-pad"), second);
    const ProgramRun over =
        runProgram({"--render", factoryFile("16-pulse-drift").string(), second}, home, 30.0);
    EXPECT_EQ(over.code, 1) << over.output;
    EXPECT_NE(over.output.find("is not a WAV file"), std::string::npos) << over.output;
    EXPECT_EQ(e2e::fileText(second), e2e::fileText(factoryFile("07-warm-pad").string()));
}

TEST_F(ReadyTest, RestoreFactoryFillsOnlyEmptySlots) {
    fs::create_directories(patches());
    std::ofstream(patches() / "patch-02.kva") << "KELO_VA_PATCH 3\nNAME \"MINE\"\n";
    const ProgramRun run = runProgram({"--restore-factory"}, home);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("restored 15 factory performances"), std::string::npos) << run.output;
    EXPECT_EQ(e2e::fileText((patches() / "patch-02.kva").string()),
              "KELO_VA_PATCH 3\nNAME \"MINE\"\n");
    EXPECT_EQ(e2e::fileText((patches() / "patch-16.kva").string()),
              e2e::fileText(factoryFile("16-pulse-drift").string()));
    const ProgramRun again = runProgram({"--restore-factory"}, home);
    EXPECT_EQ(again.code, 0);
    EXPECT_NE(again.output.find("nothing restored"), std::string::npos) << again.output;
}

class ReadyPanelTest : public ReadyTest {
protected:
    void SetUp() override {
        ReadyTest::SetUp();
        ASSERT_TRUE(display.ready()) << "no virtual display";
    }
    std::vector<std::string> user() const {
        return {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data"};
    }
    void start(e2e::AppRun& app) {
        window = e2e::startAndFocus(app);
        ASSERT_FALSE(window.empty()) << app.log();
    }
    void keys(std::initializer_list<std::string> names) { ASSERT_TRUE(e2e::pressKeys(names)); }
    void stop(e2e::AppRun& app) {
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait(10.0), 0) << app.log();
    }

    e2e::VirtualDisplay display;
    std::string window;
};

TEST_F(ReadyPanelTest, TheFirstStartFillsTheSlotsAndPlaysSlotOne) {
    e2e::AppRun app(display.name(), user(), e2e::UserFolders::FirstStart);
    start(app);
    keys({"space"});  // slot 1's sequence
    const long started = app.framesWritten();
    app.waitForFrames(started + long(1.5 * kRate), 20.0);
    stop(app);
    for (int slot = 1; slot <= 16; ++slot) {
        char name[32];
        std::snprintf(name, sizeof name, "patch-%02d.kva", slot);
        EXPECT_TRUE(fs::exists(patches() / name)) << name;
    }
    const std::vector<float> left = app.leftChannel();
    ASSERT_GT(long(left.size()), started + long(1.4 * kRate));
    EXPECT_GT(e2e::rms(left, started + long(0.2 * kRate), long(1.0 * kRate)), 0.02)
        << "slot 1's sequence was not heard";
    EXPECT_NE(app.log().find("factory performances copied"), std::string::npos) << app.log();
}

// The reported loss: after a restart the screen named slot 1's performance while the panel held
// the default sound, so two presses of F5 saved the default over it.
TEST_F(ReadyPanelTest, AfterARestartTwoPressesOfF5KeepTheSavedPerformance) {
    fs::create_directories(patches());
    fs::copy_file(factoryFile("12-echo-arpeggio"), patches() / "patch-01.kva");
    const std::string saved = e2e::fileText((patches() / "patch-01.kva").string());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "slot 1 loaded at start" : "the session restored");
        e2e::AppRun app(display.name(), user());
        start(app);
        keys({"F5", "F5"});
        e2e::sleepSeconds(0.4);
        stop(app);
        EXPECT_EQ(performanceLines(e2e::fileText((patches() / "patch-01.kva").string())),
                  performanceLines(saved));
        EXPECT_NE(
            e2e::fileText((patches() / "patch-01.kva").string()).find("NAME \"Echo Arpeggio\""),
            std::string::npos);
        const std::string session = e2e::fileText((userFolder() / "session.kva").string());
        EXPECT_EQ(session.rfind("KELO_VA_SESSION 1\nSLOT 1\n", 0), 0u) << session.substr(0, 80);
    }
}

TEST_F(ReadyPanelTest, ADamagedSessionIsKeptAsideAndTheProgramStarts) {
    fs::create_directories(patches());
    std::ofstream(userFolder() / "session.kva") << "KELO_VA_SESSION 1\nSLOT 4\nP 20 0.1\n";
    e2e::AppRun app(display.name(), user());
    start(app);
    stop(app);
    EXPECT_NE(app.log().find("could not be read; kept as"), std::string::npos) << app.log();
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(userFolder()))
        aside |= entry.path().filename().string().rfind("session.kva.damaged-", 0) == 0;
    EXPECT_TRUE(aside);
}

// One line says which audio driver and MIDI system the program uses; the libraries' own
// complaints (no sequencer device, no JACK server) stay out of the terminal.
TEST_F(ReadyPanelTest, StartUpSaysOneLineAndTheLibrariesKeepQuiet) {
    fs::create_directories(patches());
    e2e::AppRun app(display.name(), user());
    start(app);
    stop(app);
    const std::string log = app.log();
    EXPECT_NE(log.find("Kelo VA: audio disk at 48000 Hz, MIDI "), std::string::npos) << log;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // SDL's own notice about the disk driver the tests play through is no library chatter.
        if (line.empty() || line.find("SDL disk i/o audio driver") != std::string::npos ||
            line.find("Writing to file [") != std::string::npos) {
            continue;
        }
        EXPECT_EQ(line.rfind("INFO: Kelo VA: ", 0), 0u) << "a line not from the program: " << line;
    }

    // With --verbose the libraries' messages come through the program's log at debug level.
    e2e::AppRun verbose(display.name(), user(), e2e::UserFolders::Returning, {"--verbose"});
    start(verbose);
    stop(verbose);
    if (::access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_NE(verbose.log().find("DEBUG: ALSA: "), std::string::npos) << verbose.log();
    }
    EXPECT_NE(verbose.log().find("INFO: Kelo VA: audio disk"), std::string::npos);
}

}  // namespace
