/*
 * Writes stereo 24-bit PCM wave files, either in one go from a sample vector or as a take that
 * grows while it is recorded, and repairs takes that were cut short. A take begins with a header
 * whose sizes are empty; append adds samples and counts their bytes, and finish goes back to write
 * the real sizes. If finish never runs, the empty sizes remain, and repairWaveFile recognises them
 * and rebuilds the header from the file's length. The writer's advisory lock tells the repair that
 * a take is still being written. All paths share the same header and sample encoders, so the
 * layout the repair checks must change together with encodeWaveHeader.
 */
#include "formats/wave_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace formats {

namespace {

// Wave fields are little-endian; storing byte by byte gives the same file on any host.
void put16(unsigned char* at, std::uint16_t value) {
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte)
        at[byte] = static_cast<unsigned char>((value >> (8 * byte)) & 0xFF);
}

std::uint32_t get32(const unsigned char* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}

// Converts up to a chunk of samples at a time into 24-bit codes.
constexpr std::size_t kChunkSamples = 4096;

// Each sample takes three bytes, so the output needs room for 3 * count.
void encodeSamples(const float* samples, std::size_t count, unsigned char* bytes) {
    for (std::size_t i = 0; i < count; ++i)
        encodeSample24(samples[i], bytes + 3 * i);
}

// Exactly the header a take starts with, and sizes either still empty (the writer stopped before
// finishing) or those of the whole file (finished, not yet moved). A chunk after the samples, or
// any other layout, is some other file.
bool isTakeLayout(const unsigned char* header, std::uint64_t fileBytes) {
    // fileBytes must be at least kWaveHeaderBytes, or the subtraction below would wrap;
    // repairWaveFile checks the size first. The limit on rate keeps rate * kWaveFrameBytes within
    // 32 bits.
    const std::uint32_t rate = get32(header + 24);
    const bool shape = std::memcmp(header, "RIFF", 4) == 0 &&
                       std::memcmp(header + 8, "WAVEfmt ", 8) == 0 && get32(header + 16) == 16 &&
                       header[20] == 1 && header[21] == 0 && header[22] == 2 && header[23] == 0 &&
                       rate > 0 && rate <= 0xFFFFFFFFu / kWaveFrameBytes &&
                       get32(header + 28) == rate * kWaveFrameBytes &&
                       header[32] == kWaveFrameBytes && header[33] == 0 && header[34] == 24 &&
                       header[35] == 0 && std::memcmp(header + 36, "data", 4) == 0;
    if (!shape) return false;
    const std::uint64_t riff = get32(header + 4);
    const std::uint64_t data = get32(header + 40);
    // The RIFF size leaves out its own 8 leading bytes: 36 for a bare 44-byte header.
    const bool empty = data == 0 && riff == kWaveHeaderBytes - 8;
    const bool whole = data == fileBytes - kWaveHeaderBytes && riff == data + kWaveHeaderBytes - 8;
    return empty || whole;
}

}  // namespace

void encodeSample24(float sample, unsigned char out[3]) {
    float x = sample;
    // A NaN fails both range comparisons and so reaches the last branch, the only value that does
    // not equal itself.
    if (x < -1.0f) {
        x = -1.0f;
    } else if (x > kWaveSampleCeiling) {
        x = kWaveSampleCeiling;
    } else if (!(x == x)) {
        x = 0.0f;  // a NaN never reaches the file as noise
    }
    // The code is stored in two's complement, low byte first: 0.5 becomes 4194303.5, rounds to
    // 4194304 (0x400000) and is written 00 00 40; -1.0 becomes -8388607, written 01 00 80.
    const auto code = static_cast<std::int32_t>(std::round(x * 8388607.0f));
    const auto bits = static_cast<std::uint32_t>(code);
    out[0] = static_cast<unsigned char>(bits & 0xFF);
    out[1] = static_cast<unsigned char>((bits >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>((bits >> 16) & 0xFF);
}

void encodeWaveHeader(std::uint64_t dataBytes, int sampleRate, unsigned char out[44]) {
    // Clamped before narrowing, so that a larger count cannot wrap in the 32-bit size fields.
    const auto data = static_cast<std::uint32_t>(std::min(dataBytes, kMaxWaveDataBytes));
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::memcpy(out, "RIFF", 4);
    put32(out + 4, data + (kWaveHeaderBytes - 8));
    std::memcpy(out + 8, "WAVEfmt ", 8);
    put32(out + 16, 16);
    put16(out + 20, 1);  // integer PCM
    put16(out + 22, 2);
    put32(out + 24, rate);
    // Bytes per second: at 48000 Hz with 6-byte frames, 288000.
    put32(out + 28, rate * kWaveFrameBytes);
    put16(out + 32, kWaveFrameBytes);
    put16(out + 34, 24);
    std::memcpy(out + 36, "data", 4);
    put32(out + 40, data);
}

bool writeWave(std::ostream& out, const std::vector<float>& samples, int sampleRate) {
    // The header goes out first with its final sizes, so the stream need not be seekable. Samples
    // beyond kMaxWaveDataBytes are left out.
    const std::uint64_t dataBytes =
        std::min<std::uint64_t>(3ull * samples.size(), kMaxWaveDataBytes);
    unsigned char header[kWaveHeaderBytes];
    encodeWaveHeader(dataBytes, sampleRate, header);
    out.write(reinterpret_cast<const char*>(header), kWaveHeaderBytes);
    const std::size_t count = dataBytes / 3u;
    unsigned char bytes[kChunkSamples * 3];
    for (std::size_t start = 0; start < count && out; start += kChunkSamples) {
        const std::size_t n = std::min(kChunkSamples, count - start);
        encodeSamples(samples.data() + start, n, bytes);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(3 * n));
    }
    out.flush();
    return static_cast<bool>(out);
}

WaveFileWriter::~WaveFileWriter() {
    abandon();
}

bool WaveFileWriter::open(const std::filesystem::path& path, int sampleRate,
                          std::uint64_t maxDataBytes) {
    // O_EXCL makes this fail if the name exists, so an earlier take is not overwritten. A failure
    // also drops whatever file the writer still held.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        abandon();
        return false;
    }
    // The other overload keeps a duplicate of its own, so this descriptor can be closed; the
    // duplicate shares the same open file and its lock.
    const bool opened = open(fd, sampleRate, maxDataBytes);
    ::close(fd);
    return opened;
}

bool WaveFileWriter::open(int fd, int sampleRate, std::uint64_t maxDataBytes) {
    // A writer can be reused, but a take not yet finished is closed with its sizes still empty.
    abandon();
    // The caller keeps ownership of fd. The duplicate passes to the stream, whose fclose closes
    // it.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    ::flock(own, LOCK_EX | LOCK_NB);  // advisory: only tells other instances the take is live
    file = ::fdopen(own, "wb");
    if (file == nullptr) {
        ::close(own);
        return false;
    }
    rate = sampleRate;
    written = 0;
    // Rounded down to whole frames, so a take cannot end between left and right: 100 bytes become
    // 96.
    limit = std::min(maxDataBytes, kMaxWaveDataBytes) / kWaveFrameBytes * kWaveFrameBytes;
    failed = false;
    // Flushed at once, so that even a take interrupted early has a header the repair can
    // recognise. If this fails, the file stays open but marked failed: append refuses it and
    // finish returns false.
    unsigned char header[kWaveHeaderBytes];
    encodeWaveHeader(0, rate, header);
    if (std::fwrite(header, 1, kWaveHeaderBytes, file) != kWaveHeaderBytes ||
        std::fflush(file) != 0) {
        failed = true;
    }
    return !failed;
}

// samples holds interleaved pairs, 2 * frames floats. False means either a write error or a full
// take; in the second case the frames that fit are written and finish can still succeed.
bool WaveFileWriter::append(const float* samples, std::size_t frames) {
    if (file == nullptr || failed) return false;
    const std::uint64_t room = (limit - written) / kWaveFrameBytes;
    const std::size_t fits = static_cast<std::size_t>(std::min<std::uint64_t>(frames, room));
    unsigned char bytes[kChunkSamples * 3];
    // Counts samples, not frames: 3000 frames are 6000 samples, written as 4096 and then 1904.
    for (std::size_t start = 0; start < 2 * fits; start += kChunkSamples) {
        const std::size_t n = std::min(kChunkSamples, 2 * fits - start);
        encodeSamples(samples + start, n, bytes);
        if (std::fwrite(bytes, 3, n, file) != n) {
            failed = true;
            return false;
        }
        written += 3 * n;
    }
    return fits == frames;
}

bool WaveFileWriter::finish() {
    if (file == nullptr) return false;
    unsigned char header[kWaveHeaderBytes];
    encodeWaveHeader(written, rate, header);
    // The samples are flushed before the sizes are written. An earlier failure skips the rewrite,
    // which leaves the empty sizes in place.
    bool good = !failed && std::fflush(file) == 0;
    good = good && std::fseek(file, 0, SEEK_SET) == 0 &&
           std::fwrite(header, 1, kWaveHeaderBytes, file) == kWaveHeaderBytes &&
           std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose stands first so that it runs even when good is already false; its own failure counts
    // as well.
    good = std::fclose(file) == 0 && good;
    file = nullptr;
    return good;
}

void WaveFileWriter::abandon() {
    // Closes without touching the header, and the file remains on disk for repairWaveFile. Calling
    // it with nothing open does nothing, so the destructor can follow finish.
    if (file != nullptr) std::fclose(file);
    file = nullptr;
}

WaveRepair repairWaveFile(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting on a pipe; the overload below then turns away
    // anything that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return WaveRepair::NotATake;
    const WaveRepair result = repairWaveFile(fd);
    ::close(fd);
    return result;
}

WaveRepair repairWaveFile(int fd) {
    struct stat info {};
    unsigned char header[kWaveHeaderBytes];
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return WaveRepair::NotATake;
    // Conflicts with the lock WaveFileWriter::open takes, so a live take is left alone. The lock
    // stays with fd after the return, until the caller closes it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return WaveRepair::InUse;
    if (info.st_size < kWaveHeaderBytes ||
        ::pread(fd, header, kWaveHeaderBytes, 0) != kWaveHeaderBytes ||
        !isTakeLayout(header, static_cast<std::uint64_t>(info.st_size))) {
        return WaveRepair::NotATake;
    }
    // An incomplete last frame is cut off: a file of 1044 bytes stores 1000, of which 996 are
    // whole frames, and is shortened to 1040. A finished take gets the same header and length
    // again.
    const std::uint64_t stored = static_cast<std::uint64_t>(info.st_size) - kWaveHeaderBytes;
    const std::uint64_t data =
        std::min(stored / kWaveFrameBytes * kWaveFrameBytes, kMaxWaveDataBytes);
    unsigned char fixed[kWaveHeaderBytes];
    encodeWaveHeader(data, static_cast<int>(get32(header + 24)), fixed);
    if (::pwrite(fd, fixed, kWaveHeaderBytes, 0) != kWaveHeaderBytes ||
        ::ftruncate(fd, static_cast<off_t>(kWaveHeaderBytes + data)) != 0 || ::fsync(fd) != 0) {
        return WaveRepair::NotATake;
    }
    return WaveRepair::Repaired;
}

}  // namespace formats
