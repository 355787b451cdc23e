/*
 * Turns float samples into a complete 24-bit stereo WAV stream, the header first and then the
 * samples in blocks. The data size is settled before the first byte goes out, so nothing is
 * patched afterwards and the stream need not be seekable.
 */
#include "ui/wave_file.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

void put16(std::ostream& out, std::uint16_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

void put32(std::ostream& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}

}  // namespace

void encodeSample24(float sample, unsigned char out[3]) {
    float x = sample;
    // A NaN fails both range comparisons and so falls through to the self-comparison, which only a
    // NaN fails.
    if (x < -1.0f) {
        x = -1.0f;
    } else if (x > kWaveSampleCeiling) {
        x = kWaveSampleCeiling;
    } else if (!(x == x)) {
        x = 0.0f;  // a NaN never reaches the file as noise
    }
    // For example, 0.5 gives 4194303.5, rounded to 4194304, bytes 00 00 40; −1 gives −8388607,
    // bytes 01 00 80.
    const auto code = static_cast<std::int32_t>(std::round(x * 8388607.0f));
    const auto bits = static_cast<std::uint32_t>(code);
    out[0] = static_cast<unsigned char>(bits & 0xFF);
    out[1] = static_cast<unsigned char>((bits >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>((bits >> 16) & 0xFF);
}

bool writeWave(std::ostream& out, const std::vector<float>& samples, int sampleRate) {
    const std::uint64_t wanted = 3ull * samples.size();
    const auto dataBytes =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, kMaxWaveDataBytes));
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    out.write("RIFF", 4);
    put32(out, dataBytes + 36u);  // wraps in 32 bits for captures beyond about 4 hours
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, 2);
    put32(out, rate);
    // Bytes per second: two channels of three bytes make a 6-byte frame, so 48000 gives 288000.
    put32(out, rate * 6u);
    put16(out, 6);
    put16(out, 24);
    out.write("data", 4);
    put32(out, dataBytes);

    // Counted from the capped size, so that the samples written agree with the header.
    const std::size_t count = dataBytes / 3u;
    constexpr std::size_t kChunk = 4096;
    unsigned char bytes[kChunk * 3];
    for (std::size_t start = 0; start < count && out; start += kChunk) {
        const std::size_t n = std::min(kChunk, count - start);
        for (std::size_t i = 0; i < n; ++i)
            encodeSample24(samples[start + i], bytes + 3 * i);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(3 * n));
    }
    // Pushes out buffered bytes first, so that a late write failure still shows in the result.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace ui
