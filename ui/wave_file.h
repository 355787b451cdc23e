// The export file: RIFF/WAVE, integer PCM, two channels, 24 bits, little-endian, a 44-byte header
// and the samples, with no other chunk and no dither.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace ui {

// The largest float that is written as itself; above it samples are held there, so the largest
// code is 8388599 and −8388608 never occurs.
inline constexpr float kWaveSampleCeiling = 0.999999f;
inline constexpr std::uint32_t kMaxWaveDataBytes = 4294967295u;

// One sample as a signed 24-bit code (low byte first): clamped to −1..0.999999, scaled by
// 8388607 and rounded half away from zero, in single precision.
void encodeSample24(float sample, unsigned char out[3]);

// Writes header and samples; false when the stream failed.
bool writeWave(std::ostream& out, const std::vector<float>& interleavedStereo, int sampleRate);

}  // namespace ui
