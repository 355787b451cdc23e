// The numbers a factory performance is judged by: integrated loudness (EBU R128), peak, the
// largest mean over any second (DC) and the share of the energy below 20 Hz.
#pragma once

#include <complex>
#include <vector>

namespace factory {

struct AuditionNumbers {
    double loudness = -70.0;  // LUFS, integrated over the take; -70 when nothing passes the gate
    double peakDb = -120.0;   // dBFS, the larger channel
    double dc = 0.0;          // the largest |mean| of one channel over any one-second window
    double lowShare = 0.0;    // energy below 20 Hz / all energy, both channels
};

// Interleaved stereo at the given rate.
AuditionNumbers measureAudition(const std::vector<float>& stereo, int rate);

double integratedLoudness(const std::vector<float>& stereo, int rate);
double peakDb(const std::vector<float>& stereo);
double largestMeanPerSecond(const std::vector<float>& stereo, int rate);
double shareBelow(const std::vector<float>& stereo, int rate, double hz);

// Share of samples the output clipper shapes (above its knee at 0.82 of full scale).
double clippedShare(const std::vector<float>& stereo);

// In-place radix-2 transform; the size must be a power of two.
void fft(std::vector<std::complex<double>>& a);

}  // namespace factory
