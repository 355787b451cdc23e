// Audio export: the sample conversion, the WAV header and size, the recording state machine, the
// Save As dialog (stand-in programs on PATH), failed writes that keep the audio, the shutdown
// save, and the file read back by sox.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

#include "formats/wave_file.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"
#include "ui/va_app.h"

namespace {

namespace fs = std::filesystem;

std::string bytesOf(float sample) {
    unsigned char out[3];
    formats::encodeSample24(sample, out);
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", out[0], out[1], out[2]);
    return text;
}

TEST(WaveFile, SampleConversion) {
    const std::pair<float, const char*> table[] = {
        {1.0f, "F7 FF 7F"},  {0.999999f, "F7 FF 7F"}, {-1.0f, "01 00 80"},
        {-7.0f, "01 00 80"}, {0.0f, "00 00 00"},      {0.5f, "00 00 40"},
        {-0.5f, "00 00 C0"}, {2.0f, "F7 FF 7F"},      {std::nanf(""), "00 00 00"}};
    for (const auto& [sample, bytes] : table)
        EXPECT_EQ(bytesOf(sample), bytes) << sample;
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

void capture(ui::VaApp& app, std::size_t frames) {
    app.toggleAudioExport();
    std::vector<float> block(2 * frames);
    app.synth.noteOn(57, 127);
    app.synth.render(block.data(), frames);
    app.exportRecorder.capture(block.data(), frames);  // as the audio callback hands it over
    app.toggleAudioExport();
}

TEST(AudioExport, TheRecordingStateMachine) {
    auto app = makeApp();
    app->toggleAudioExport();
    EXPECT_TRUE(app->exportRecording);
    EXPECT_EQ(app->statusText, "AUDIO EXPORT RECORDING // 48K 24BIT");
    EXPECT_EQ(app->statusUntil, 0u);
    app->toggleAudioExport();  // nothing captured
    EXPECT_FALSE(app->exportRecording || app->exportHeld || app->exportSaveRequested);
    EXPECT_EQ(app->statusText, "EXPORT EMPTY // NOTHING TO SAVE");

    capture(*app, 100);
    EXPECT_TRUE(app->exportHeld && app->exportSaveRequested);
    EXPECT_EQ(app->statusText, "EXPORT CAPTURED // CHOOSE SAVE DESTINATION");
    app->exportSaveRequested = false;
    app->toggleAudioExport();  // held: asks again, keeps the audio
    EXPECT_TRUE(app->exportSaveRequested);
    EXPECT_EQ(app->exportRecorder.capturedFrames(), 100u);
    EXPECT_EQ(app->statusText, "EXPORT READY // CHOOSE SAVE DESTINATION");
}

TEST(AudioExport, OneSecondGivesTheRightHeaderAndSize) {
    TemporaryHome home;
    StandInPath noDialog(home.path() / "bin", "", "");
    auto app = makeApp();
    capture(*app, 48000);
    ASSERT_TRUE(app->finishAudioExport(true));  // no dialog program: the default path
    const fs::path written = app->exportPath;
    EXPECT_EQ(written.parent_path(), app->exportDirectory());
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
    EXPECT_FALSE(app->exportRecorder.holdsAudio());
    EXPECT_FALSE(app->exportHeld);
    EXPECT_EQ(
        app->statusText, "EXPORTED // " + [&] {
            std::string upper = written.filename().string();
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            return upper;
        }());
}

TEST(AudioExport, TheSaveAsDialogChoosesOrCancels) {
    TemporaryHome home;
    const fs::path chosen = home.path() / "takes" / "take-one";
    {
        // The stand-in answers as zenity does: the path on standard output, exit code 0.
        StandInPath dialog(home.path() / "bin", "zenity", "echo '" + chosen.string() + "'");
        auto app = makeApp();
        capture(*app, 480);
        ASSERT_TRUE(app->finishAudioExport(true));
        EXPECT_TRUE(fs::exists(home.path() / "takes" / "take-one.wav"));  // extension added
        EXPECT_EQ(app->statusText, "EXPORTED // TAKE-ONE.WAV");
    }
    {
        StandInPath dialog(home.path() / "bin2", "zenity", "exit 1");
        auto app = makeApp();
        capture(*app, 480);
        EXPECT_FALSE(app->finishAudioExport(true));
        EXPECT_TRUE(app->exportHeld);
        EXPECT_EQ(fs::file_size(app->exportRecorder.takePath()), 44u + 480u * 6u);
        EXPECT_EQ(app->statusText, "SAVE AS CANCELLED // EXPORT HELD IN MEMORY");
    }
    {
        // kdialog when there is no zenity; its arguments arrive as given, never through a shell.
        StandInPath dialog(home.path() / "bin3", "kdialog",
                           "printf '%s\\n' \"$3\" > '" + (home.path() / "args").string() +
                               "'; echo '" + (home.path() / "k.wav").string() + "'");
        auto app = makeApp();
        capture(*app, 480);
        ASSERT_TRUE(app->finishAudioExport(true));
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
    EXPECT_FALSE(app->finishAudioExport(true));
    EXPECT_EQ(app->statusText, "EXPORT WRITE FAILED // AUDIO HELD");
    EXPECT_TRUE(app->exportHeld);
    EXPECT_EQ(fs::file_size(app->exportRecorder.takePath()), 44u + 4800u * 6u);

    std::ofstream(home.path() / "blocker") << "x";
    StandInPath blocked(home.path() / "bin2", "zenity",
                        "echo '" + (home.path() / "blocker" / "x.wav").string() + "'");
    EXPECT_FALSE(app->finishAudioExport(true));
    EXPECT_EQ(app->statusText, "EXPORT FOLDER UNAVAILABLE // AUDIO HELD");
    EXPECT_EQ(fs::file_size(app->exportRecorder.takePath()), 44u + 4800u * 6u);
}

TEST(AudioExport, HeldAudioIsWrittenAtShutdownElseToTheWorkingDirectory) {
    TemporaryHome home;
    fs::path directory;
    {
        auto app = makeApp();
        capture(*app, 480);
        directory = app->exportDirectory();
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

TEST(AudioExport, SoxReadsTheFileBack) {
    TemporaryHome home;
    const fs::path wav = home.path() / "known.wav";
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 0.125f, -0.75f};
    {
        std::ofstream file(wav, std::ios::binary);
        ASSERT_TRUE(formats::writeWave(file, samples, 44100));
    }
    const fs::path raw = home.path() / "known.f64";
    const std::string command =
        "sox '" + wav.string() + "' -t raw -e floating-point -b 64 '" + raw.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string decoded = fileText(raw);
    ASSERT_EQ(decoded.size(), samples.size() * 8);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double value = 0.0;
        std::memcpy(&value, decoded.data() + 8 * i, 8);
        EXPECT_NEAR(value, std::max(-1.0f, std::min(samples[i], 0.999999f)), 2.0 / 8388608.0) << i;
    }
    std::FILE* info = ::popen(("soxi '" + wav.string() + "'").c_str(), "r");
    ASSERT_NE(info, nullptr);
    std::string text;
    char line[256];
    while (std::fgets(line, sizeof line, info))
        text += line;
    ::pclose(info);
    EXPECT_NE(text.find("Channels       : 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Sample Rate    : 44100"), std::string::npos) << text;
    EXPECT_NE(text.find("Precision      : 24-bit"), std::string::npos) << text;
}

}  // namespace
