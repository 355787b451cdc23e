// Measures a host's rendering of a factory performance against the program's own `--render` of it:
// the file's form (rate, channels, length), that it is clean (finite, below full scale) and heard
// (its level), and that it is the same music (level, loudness envelope, spectral centroid and first
// onset within tolerances). Prints every number it measured; exits 1 when a check fails.
//
// Usage: render_compare HOST.wav REFERENCE.wav FRAMES
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kMaxDataBytes = 256u << 20;  // far more than a few seconds of stereo

constexpr double kAudibleRms = 0.01;                 // -40 dBFS over the whole rendering
constexpr double kLevelToleranceDb = 1.0;            // overall level against the program's
constexpr double kEnvelopeCorrelation = 0.9;         // loudness envelopes, 20 ms windows
constexpr double kCentroidTolerance = 0.1;           // spectral centroids within 10 %
constexpr double kOnsetLevel = 0.001;                // -60 dBFS: where the first note starts
constexpr long kOnsetToleranceFrames = kRate / 200;  // 5 ms
constexpr std::size_t kEnvelopeWindow = kRate / 50;  // 20 ms
constexpr std::size_t kFftSize = 4096;

// A decoded file. readWave leaves a whole number of frames in `samples`; frames() gives 0 while no
// channel count is known, which avoids dividing by zero.
struct Wave {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// Built byte by byte, so the result depends on neither the machine's byte order nor the address
// being aligned.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// Decodes one sample, scaling integers by their negative full scale so they land in -1 to 1. It
// relies on readWave having accepted the pair of format and width: anything that is not float, 16
// or 24 bits is read as a 32-bit integer.
float sampleAt(const unsigned char* p, int format, int bits) {
    if (format == 3) {
        float value;
        // Copied rather than read through a cast pointer, since a sample may start at an unaligned
        // address.
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    if (bits == 16) return float(std::int16_t(le16(p))) / 32768.0f;
    if (bits == 24) {
        std::int32_t value =
            std::int32_t(p[0]) | std::int32_t(p[1]) << 8 | std::int32_t(p[2]) << 16;
        // The three bytes fill only the low 24 bits, so a negative number has to be moved down:
        // 0xFFFFFF is 16777215, less 16777216 gives -1.
        if (value & 0x800000) value -= 0x1000000;  // the sign
        return float(value) / 8388608.0f;
    }
    return float(double(std::int32_t(le32(p))) / 2147483648.0);
}

// Always returns false, so a caller can set the message and fail in one return statement.
bool refuse(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

// Reads a RIFF WAVE of 16, 24 or 32-bit integers or 32-bit floats, plain or extensible.
bool readWave(const std::string& path, Wave& wave, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(error, "cannot open " + path);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return refuse(error, path + " is no RIFF WAVE file");
    }
    int format = 0;
    int bits = 0;
    const unsigned char* data = nullptr;
    std::uint32_t dataBytes = 0;
    std::size_t at = 12;
    // Walks the chunks until the audio data. The format chunk must come first, because the walk
    // stops at "data"; without it the format stays 0 and the file is refused below.
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t size = le32(chunk + 4);
        // Cannot wrap below zero, as the loop's condition has already found room for the 8-byte
        // chunk header.
        const std::size_t room = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && size <= room) {
            format = le16(chunk + 8);
            wave.channels = le16(chunk + 10);
            wave.rate = int(le32(chunk + 12));
            bits = le16(chunk + 22);
            // An extensible header keeps its real format code 24 bytes into the chunk's body, so
            // at least 26 bytes must be there to read it.
            if (format == 0xfffe && size >= 26) format = le16(chunk + 32);  // the subformat
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // The declared size is cut to the limit and to the bytes that really follow, so a
            // cut-off file or an overstated size never leads to reading past the buffer.
            dataBytes = std::uint32_t(std::min<std::size_t>(std::min(size, kMaxDataBytes), room));
            break;
        }
        if (size > room) break;
        // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + std::size_t(size) + (size & 1u);
    }
    const bool known =
        (format == 1 && (bits == 16 || bits == 24 || bits == 32)) || (format == 3 && bits == 32);
    if (!known || wave.channels < 1 || wave.channels > 8 || data == nullptr) {
        return refuse(error, path + ": unsupported or damaged (format " + std::to_string(format) +
                                 ", " + std::to_string(bits) + " bits)");
    }
    const std::size_t width = std::size_t(bits / 8);
    const std::size_t count = dataBytes / width;
    // Drops a trailing part of a frame: 7 stereo samples become 6.
    wave.samples.resize(count - count % std::size_t(wave.channels));
    for (std::size_t i = 0; i < wave.samples.size(); ++i)
        wave.samples[i] = sampleAt(data + i * width, format, bits);
    return true;
}

// The two channels' mean over the first `frames` frames.
std::vector<double> mono(const Wave& wave, std::size_t frames) {
    std::vector<double> out(std::min(frames, wave.frames()));
    const auto channels = std::size_t(wave.channels);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double sum = 0.0;
        for (std::size_t c = 0; c < channels; ++c)
            sum += wave.samples[i * channels + c];
        out[i] = sum / double(channels);
    }
    return out;
}

double rms(const std::vector<double>& signal) {
    double sum = 0.0;
    for (const double x : signal)
        sum += x * x;
    return signal.empty() ? 0.0 : std::sqrt(sum / double(signal.size()));
}

std::vector<double> envelope(const std::vector<double>& signal) {
    std::vector<double> out;
    // Takes whole windows of 960 samples without overlap and drops a shorter tail, so one second
    // gives 50 values.
    for (std::size_t at = 0; at + kEnvelopeWindow <= signal.size(); at += kEnvelopeWindow)
        out.push_back(
            rms({signal.begin() + long(at), signal.begin() + long(at + kEnvelopeWindow)}));
    return out;
}

// Pearson's coefficient over the shared length. It compares shape and not loudness, since scaling
// one envelope by a positive factor leaves it unchanged; level has its own check. Too few values
// or a flat envelope give 0, which fails the comparison.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (n < 2) return 0.0;
    double meanA = 0.0;
    double meanB = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= double(n);
    meanB /= double(n);
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// An in-place radix-2 transform; the length must be a power of two, as kFftSize is.
void fft(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    // Puts the input in bit-reversed order, with j counting from the top bit down: for n = 8, i =
    // 1, 2, 3 meet j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    // Joins neighbouring half-length transforms into ones of 2, 4, 8 and so on up to n; w turns by
    // one step for each bin.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / double(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = x[start + k];
                const std::complex<double> odd = w * x[start + k + length / 2];
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

// The centre of mass of the power spectrum averaged over Hann-windowed frames, half overlapping.
double spectralCentroid(const std::vector<double>& signal, int rate) {
    // A real signal's upper bins mirror the lower ones, so bins 0 to 2048 are enough.
    std::vector<double> power(kFftSize / 2 + 1, 0.0);
    std::vector<std::complex<double>> frame(kFftSize);
    // A signal shorter than one frame adds no power, and the result is then 0.
    for (std::size_t at = 0; at + kFftSize <= signal.size(); at += kFftSize / 2) {
        for (std::size_t i = 0; i < kFftSize; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(kFftSize));
            frame[i] = window * signal[at + i];
        }
        fft(frame);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(frame[k]);
    }
    double weighted = 0.0;
    double total = 0.0;
    // Bin 0 is left out, so a constant offset does not weigh in. Bin k stands for k * rate / 4096:
    // at 48 kHz, bin 100 is 1171.875 Hz.
    for (std::size_t k = 1; k < power.size(); ++k) {
        weighted += double(k) * double(rate) / double(kFftSize) * power[k];
        total += power[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// The index of the first sample whose size exceeds the threshold, or -1 when none does.
long firstOnset(const std::vector<double>& signal) {
    for (std::size_t i = 0; i < signal.size(); ++i)
        if (std::fabs(signal[i]) > kOnsetLevel) return long(i);
    return -1;
}

double decibels(double ratio) {
    // The floor keeps the logarithm away from zero; silence reads as -240 dB.
    return 20.0 * std::log10(std::max(ratio, 1e-12));
}

int failures = 0;

// Only records a failure, so later checks still run and print their numbers; main turns the count
// into the exit code.
void check(bool ok, const char* what, const std::string& measured) {
    std::printf("%s %s: %s\n", ok ? "ok  " : "FAIL", what, measured.c_str());
    if (!ok) ++failures;
}

// The arguments travel as doubles, so patterns must use %f forms, even for counts; arguments the
// pattern does not name are ignored.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

}  // namespace

// Checks the files' form first and compares the music only when that holds. Exits 2 for a wrong
// number of arguments, 1 for an unreadable file or a failed check, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_compare HOST.wav REFERENCE.wav FRAMES\n");
        return 2;
    }
    const auto frames = std::size_t(std::strtoull(argv[3], nullptr, 10));
    Wave host;
    Wave reference;
    std::string error;
    if (!readWave(argv[1], host, error) || !readWave(argv[2], reference, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    check(host.rate == kRate && host.channels == 2, "host file is 48 kHz stereo",
          format("%.0f Hz, %.0f channels", host.rate, host.channels));
    check(host.frames() == frames, "host file has the exported length",
          format("%.0f frames, %.0f wanted", double(host.frames()), double(frames)));
    check(reference.rate == kRate && reference.frames() >= frames,
          "reference covers the same stretch",
          format("%.0f Hz, %.0f frames", reference.rate, double(reference.frames())));

    // Needs its own check, because the peak below skips such samples and would not show them.
    const auto nonFinite = std::count_if(host.samples.begin(), host.samples.end(),
                                         [](float x) { return !std::isfinite(x); });
    check(nonFinite == 0, "every host sample is a finite number",
          format("%.0f not finite", double(nonFinite)));
    double peak = 0.0;
    for (const float x : host.samples)
        if (std::isfinite(x)) peak = std::max(peak, double(std::fabs(x)));
    // In a 16-bit file 32767 reads as about 0.99997 and passes, while -32768 reads as exactly 1.0
    // and fails.
    check(peak < 1.0, "host rendering stays below full scale",
          format("peak %.4f (%.2f dBFS)", peak, decibels(peak)));
    // Past this point both files share one rate, the host has exactly `frames` frames and the
    // reference at least as many, so the two mono signals have equal length and can be compared
    // position by position.
    if (failures > 0) return 1;

    const std::vector<double> heard = mono(host, frames);
    const std::vector<double> expected = mono(reference, frames);
    const double heardRms = rms(heard);
    const double expectedRms = rms(expected);
    check(heardRms > kAudibleRms, "host rendering is heard",
          format("RMS %.4f (%.2f dBFS)", heardRms, decibels(heardRms)));
    // An RMS of 0.11 against 0.10 is 0.83 dB and passes; 0.12 is 1.58 dB and fails. The lower
    // bound avoids dividing by a silent reference.
    const double levelDb = decibels(heardRms / std::max(expectedRms, 1e-12));
    check(std::fabs(levelDb) <= kLevelToleranceDb, "level matches the program's rendering",
          format("%.2f dB against %.4f RMS", levelDb, expectedRms));
    const double envelopes = correlation(envelope(heard), envelope(expected));
    check(envelopes >= kEnvelopeCorrelation, "loudness envelopes correlate (20 ms windows)",
          format("r = %.4f", envelopes));
    const double heardCentroid = spectralCentroid(heard, host.rate);
    const double expectedCentroid = spectralCentroid(expected, reference.rate);
    // Judged as a ratio, so the allowance grows with pitch: 1080 Hz against 1000 Hz is 0.08 off
    // and passes.
    check(std::fabs(heardCentroid / std::max(expectedCentroid, 1e-9) - 1.0) <= kCentroidTolerance,
          "spectral centroids agree",
          format("%.1f Hz against %.1f Hz", heardCentroid, expectedCentroid));
    const long heardOnset = firstOnset(heard);
    const long expectedOnset = firstOnset(expected);
    // A host without an onset gives -1 and is refused first; otherwise two silent files would
    // agree. The tolerance is 48000 / 200 = 240 frames either way.
    check(heardOnset >= 0 && std::labs(heardOnset - expectedOnset) <= kOnsetToleranceFrames,
          "first note starts at the same frame (within 5 ms)",
          format("frame %.0f against %.0f", double(heardOnset), double(expectedOnset)));
    return failures == 0 ? 0 : 1;
}
