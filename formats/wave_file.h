// The export file: RIFF/WAVE, integer PCM, two channels, 24 bits, little-endian, a 44-byte header
// and the samples, with no other chunk and no dither. Written whole from memory, or streamed
// sample by sample into a file whose header is completed at the end (a take being recorded).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

namespace formats {

// The largest float that is written as itself; above it samples are held there, so the largest
// code is 8388599 and −8388608 never occurs.
inline constexpr float kWaveSampleCeiling = 0.999999f;
inline constexpr std::uint32_t kWaveHeaderBytes = 44;
inline constexpr std::uint32_t kWaveFrameBytes = 6;
// The most sample data a file can hold: whole frames, with the RIFF size (data + 36) still
// fitting its 32 bits, so neither size field ever wraps.
inline constexpr std::uint64_t kMaxWaveDataBytes =
    (0xFFFFFFFFull - (kWaveHeaderBytes - 8)) / kWaveFrameBytes * kWaveFrameBytes;

// One sample as a signed 24-bit code (low byte first): clamped to −1..0.999999, scaled by
// 8388607 and rounded half away from zero, in single precision.
void encodeSample24(float sample, unsigned char out[3]);

// The 44-byte header for that much sample data (capped at kMaxWaveDataBytes).
void encodeWaveHeader(std::uint64_t dataBytes, int sampleRate, unsigned char out[44]);

// Writes header and samples (at most kMaxWaveDataBytes of them); false when the stream failed.
bool writeWave(std::ostream& out, const std::vector<float>& interleavedStereo, int sampleRate);

// Streams interleaved stereo floats into a WAV file as they come. The header's sizes are written
// when the file is finished; until then a crash leaves a file that repairWaveFile can complete.
// The file holds an exclusive advisory lock while it is open, so another instance can tell a take
// that is still being written from one that was left behind.
class WaveFileWriter {
public:
    WaveFileWriter() = default;
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // Creates the file, where no name exists yet (never through a link, mode 0600), and writes a
    // header with empty sizes.
    bool open(const std::filesystem::path& path, int sampleRate,
              std::uint64_t maxDataBytes = kMaxWaveDataBytes);
    // The same into an empty file the caller made and keeps open (the writer uses its own copy of
    // the descriptor, closed by finish or abandon).
    bool open(int fd, int sampleRate, std::uint64_t maxDataBytes = kMaxWaveDataBytes);
    bool isOpen() const { return file != nullptr; }
    // Appends whole frames; false on a write error, or when the frames would pass the size limit
    // (those that fit are written).
    bool append(const float* interleavedStereo, std::size_t frames);
    // Completes the header and closes the file; false when anything failed on the way.
    bool finish();
    // Closes the file as it stands, without completing its header.
    void abandon();
    std::uint64_t dataBytes() const { return written; }
    bool full() const { return written + kWaveFrameBytes > limit; }

private:
    std::FILE* file = nullptr;
    int rate = 0;
    std::uint64_t written = 0;
    std::uint64_t limit = kMaxWaveDataBytes;
    bool failed = false;
};

// What repairWaveFile found.
enum class WaveRepair { Repaired, InUse, NotATake };

// Completes the header of a file a WaveFileWriter left unfinished: the sizes are set from the
// file's length, cut to whole frames (and to the size limit). InUse when a writer still holds it;
// NotATake when it is not laid out exactly as this program writes a take (its header, then one
// data chunk to the end of the file, the sizes either empty or already those of the file): any
// other file, a chunk after the samples included, is left as it is. A link is never followed.
WaveRepair repairWaveFile(const std::filesystem::path& path);
// The same for a file open for reading and writing.
WaveRepair repairWaveFile(int fd);

}  // namespace formats
