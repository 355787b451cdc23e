// The WAV file: the sample conversion, a file written whole and read back by sox, the size
// limit that keeps both size fields from wrapping, and a take streamed to disk, cut off by a
// crash and completed by the repair.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "formats/wave_file.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;

std::uint32_t u32(const std::string& bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) |
           std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}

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

TEST(WaveFile, SoxReadsTheFileBack) {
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

TEST(WaveFile, TheSizeFieldsNeverWrap) {
    for (const std::uint64_t data :
         {std::uint64_t(0), std::uint64_t(6), formats::kMaxWaveDataBytes,
          formats::kMaxWaveDataBytes + 1, std::uint64_t(3) * 1431655766u, ~std::uint64_t(0)}) {
        unsigned char header[44];
        formats::encodeWaveHeader(data, 48000, header);
        const std::string bytes(reinterpret_cast<char*>(header), 44);
        const std::uint64_t stored = u32(bytes, 40);
        EXPECT_EQ(stored, std::min(data, formats::kMaxWaveDataBytes)) << data;
        EXPECT_EQ(stored % 6, 0u) << data;
        EXPECT_EQ(std::uint64_t(u32(bytes, 4)), stored + 36) << data;  // no 32-bit wrap
    }
}

// A take streamed to disk reads back as the samples went in; one cut off mid-frame (as a kill
// leaves it) is completed by the repair, whole frames only; a take another writer still holds is
// left alone.
TEST(WaveFile, StreamedTakesAndTheirRepair) {
    TemporaryHome home;
    std::vector<float> samples(2 * 10000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(0.001f * float(i)) * 0.8f;
    const fs::path whole = home.path() / "whole.wav";
    {
        formats::WaveFileWriter writer;
        ASSERT_TRUE(writer.open(whole, 44100));
        ASSERT_TRUE(writer.append(samples.data(), 4000));
        ASSERT_TRUE(writer.append(samples.data() + 8000, 6000));
        ASSERT_TRUE(writer.finish());
    }
    std::ostringstream expected;
    ASSERT_TRUE(formats::writeWave(expected, samples, 44100));
    EXPECT_EQ(fileText(whole), expected.str());

    const fs::path cut = home.path() / "cut.wav";
    {
        formats::WaveFileWriter writer;
        ASSERT_TRUE(writer.open(cut, 48000));
        ASSERT_TRUE(writer.append(samples.data(), 5000));
        writer.abandon();  // the header still says 0 bytes
    }
    std::ofstream(cut, std::ios::app | std::ios::binary) << "xyz";  // half a frame
    EXPECT_EQ(formats::repairWaveFile(cut), formats::WaveRepair::Repaired);
    const std::string repaired = fileText(cut);
    ASSERT_EQ(repaired.size(), 44u + 5000u * 6u);
    EXPECT_EQ(u32(repaired, 40), 30000u);
    EXPECT_EQ(u32(repaired, 4), 30036u);
    EXPECT_EQ(u32(repaired, 24), 48000u);

    formats::WaveFileWriter live;
    const fs::path busy = home.path() / "busy.wav";
    ASSERT_TRUE(live.open(busy, 48000));
    EXPECT_EQ(formats::repairWaveFile(busy), formats::WaveRepair::InUse);
    std::ofstream(home.path() / "text.wav") << std::string(100, 'x');
    EXPECT_EQ(formats::repairWaveFile(home.path() / "text.wav"), formats::WaveRepair::NotATake);
    EXPECT_EQ(formats::repairWaveFile(home.path()), formats::WaveRepair::NotATake);
}

// A take's file is always new: a link or a file already at its name is left as it is.
TEST(WaveFile, ATakeIsNeverOpenedThroughALinkOrOverAFile) {
    TemporaryHome home;
    const fs::path victim = home.path() / "victim.wav";
    std::ofstream(victim) << "VICTIM";
    fs::create_symlink(victim, home.path() / "link.take");
    fs::create_symlink(home.path() / "ghost.wav", home.path() / "dangling.take");
    for (const char* name : {"link.take", "dangling.take", "victim.wav"}) {
        SCOPED_TRACE(name);
        formats::WaveFileWriter writer;
        EXPECT_FALSE(writer.open(home.path() / name, 48000));
        EXPECT_FALSE(writer.isOpen());
    }
    EXPECT_EQ(fileText(victim), "VICTIM");
    EXPECT_FALSE(fs::exists(home.path() / "ghost.wav"));
    EXPECT_TRUE(fs::is_symlink(home.path() / "link.take"));
}

// Only a file laid out exactly as a take is completed: its header and samples to the end, the
// sizes still empty or already whole. A finished WAV with a chunk after its samples (a tag) keeps
// every byte, and a link is never followed, whatever it leads to.
TEST(WaveFile, TheRepairTakesOnlyWhatATakeLooksLike) {
    TemporaryHome home;
    std::vector<float> samples(2 * 1000, 0.5f);
    std::ostringstream finished;
    ASSERT_TRUE(formats::writeWave(finished, samples, 48000));
    const std::string tagged = finished.str() + std::string("LIST\x04\0\0\0INFO", 12);
    std::string unfinished = finished.str();
    for (std::size_t at : {4u, 40u})
        unfinished.replace(at, 4, at == 4 ? std::string("\x24\0\0\0", 4) : std::string(4, '\0'));
    std::string wrongRate = finished.str();
    wrongRate[28] = 1;  // bytes per second no longer six per frame
    struct Case {
        const char* name;
        std::string bytes;
        bool viaLink;
        formats::WaveRepair result;
        std::string after;  // the file's bytes afterwards
    };
    const Case cases[] = {
        {"unfinished take", unfinished + "xyz", false, formats::WaveRepair::Repaired,
         finished.str()},
        {"finished take", finished.str(), false, formats::WaveRepair::Repaired, finished.str()},
        {"tagged WAV", tagged, false, formats::WaveRepair::NotATake, tagged},
        {"another rate field", wrongRate, false, formats::WaveRepair::NotATake, wrongRate},
        {"link to a take", unfinished, true, formats::WaveRepair::NotATake, unfinished},
        {"link to a tagged WAV", tagged, true, formats::WaveRepair::NotATake, tagged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = home.path() / (std::string(c.name) + ".wav");
        std::ofstream(file, std::ios::binary) << c.bytes;
        fs::path repaired = file;
        if (c.viaLink) {
            repaired = home.path() / (std::string(".") + c.name + ".take");
            fs::create_symlink(file, repaired);
        }
        EXPECT_EQ(formats::repairWaveFile(repaired), c.result);
        EXPECT_TRUE(fileText(file) == c.after);
        EXPECT_EQ(fs::is_symlink(repaired), c.viaLink);
    }
}

// A take stops at its limit with whole frames, and the writer says so.
TEST(WaveFile, ATakeStopsAtItsLimit) {
    TemporaryHome home;
    std::vector<float> samples(2 * 100, 0.25f);
    formats::WaveFileWriter writer;
    ASSERT_TRUE(writer.open(home.path() / "limit.wav", 48000, 6 * 70 + 5));
    EXPECT_TRUE(writer.append(samples.data(), 60));
    EXPECT_FALSE(writer.full());
    EXPECT_FALSE(writer.append(samples.data(), 20));
    EXPECT_TRUE(writer.full());
    EXPECT_EQ(writer.dataBytes(), 6u * 70u);
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(fs::file_size(home.path() / "limit.wav"), 44u + 6u * 70u);
}

}  // namespace
