/*
 * Measures a finished take of interleaved stereo; each function reads the buffer without changing
 * it and keeps no state between calls. Loudness comes from libebur128, peak and clipping from
 * single samples, DC from sliding means, and the low share from the power spectrum that fft
 * computes. Empty or silent input gives a floor value or zero, so callers need no special case.
 */
#include "tools/factory_bank/audition_measure.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace factory {

double integratedLoudness(const std::vector<float>& stereo, int rate) {
    ebur128_state* state = ebur128_init(2, unsigned(rate), EBUR128_MODE_I);
    if (state == nullptr) return -70.0;
    double loudness = -70.0;
    // The library counts frames, not samples, hence the halved size. If adding fails, the second
    // call is skipped and loudness keeps its -70.
    if (ebur128_add_frames_float(state, stereo.data(), stereo.size() / 2) == EBUR128_SUCCESS &&
        ebur128_loudness_global(state, &loudness) != EBUR128_SUCCESS) {
        loudness = -70.0;
    }
    ebur128_destroy(&state);
    // A take with nothing above the gate yields minus infinity, which would spoil later
    // arithmetic, so it becomes -70.
    return std::isfinite(loudness) ? std::max(loudness, -70.0) : -70.0;
}

double peakDb(const std::vector<float>& stereo) {
    float peak = 0.0f;
    for (const float sample : stereo)
        peak = std::max(peak, std::fabs(sample));
    // The floor of 1e-6 keeps the logarithm finite: silence reads 20 * log10(1e-6) = -120 dB.
    return 20.0 * std::log10(std::max(double(peak), 1e-6));
}

// Windows of one second, stepped by a tenth of a second; a take shorter than a second is one
// window.
double largestMeanPerSecond(const std::vector<float>& stereo, int rate) {
    const std::size_t frames = stereo.size() / 2;
    const std::size_t window = std::min<std::size_t>(std::size_t(rate), frames);
    if (window == 0) return 0.0;
    const std::size_t hop = std::max<std::size_t>(std::size_t(rate) / 10, 1);
    double largest = 0.0;
    for (int channel = 0; channel < 2; ++channel) {
        for (std::size_t start = 0; start + window <= frames; start += hop) {
            double sum = 0.0;
            for (std::size_t i = start; i < start + window; ++i)
                sum += stereo[2 * i + channel];
            // The absolute value is taken of the mean, not of the samples, so a wave that swings
            // evenly about zero cancels out and only an offset remains.
            largest = std::max(largest, std::fabs(sum / double(window)));
        }
    }
    return largest;
}

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order, with j counting as i does but from the top bit down:
    // for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being
    // swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins neighbouring transforms of half the length into one, doubling until the whole array is
    // covered. Each pass relies on the previous one being complete.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * M_PI / double(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Hann-windowed frames of 2^15 samples (1.5 Hz bins at 48 kHz, so a 41 Hz bass note stays clear
// of 20 Hz), half overlapping, the take padded with silence to whole frames.
double shareBelow(const std::vector<float>& stereo, int rate, double hz) {
    constexpr std::size_t kFrame = 1 << 15;
    const std::size_t frames = stereo.size() / 2;
    double low = 0.0;
    double total = 0.0;
    std::vector<std::complex<double>> frame(kFrame);
    for (int channel = 0; channel < 2; ++channel) {
        for (std::size_t start = 0; start < frames; start += kFrame / 2) {
            for (std::size_t i = 0; i < kFrame; ++i) {
                // Dividing by kFrame, not kFrame - 1, makes half-overlapped windows add up to
                // exactly one.
                const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / kFrame);
                const std::size_t at = start + i;
                frame[i] = at < frames ? window * stereo[2 * at + channel] : 0.0;
            }
            fft(frame);
            // The input is real, so the upper half of the spectrum mirrors the lower and is left
            // out.
            for (std::size_t bin = 0; bin <= kFrame / 2; ++bin) {
                const double power = std::norm(frame[bin]);
                total += power;
                // At 48 kHz a bin is 1.46 Hz wide, so a limit of 20 Hz takes bins 0 to 13 (19.04
                // Hz); bin 0 brings any DC into the low share.
                if (double(bin) * rate / double(kFrame) < hz) low += power;
            }
        }
    }
    return total > 0.0 ? low / total : 0.0;
}

double clippedShare(const std::vector<float>& stereo) {
    std::size_t clipped = 0;
    // Left and right samples count separately, and one at exactly the knee is not counted.
    for (const float sample : stereo)
        clipped += std::fabs(sample) > 0.82f;
    return stereo.empty() ? 0.0 : double(clipped) / double(stereo.size());
}

AuditionNumbers measureAudition(const std::vector<float>& stereo, int rate) {
    AuditionNumbers numbers;
    numbers.loudness = integratedLoudness(stereo, rate);
    numbers.peakDb = peakDb(stereo);
    numbers.dc = largestMeanPerSecond(stereo, rate);
    numbers.lowShare = shareBelow(stereo, rate, 20.0);
    return numbers;
}

}  // namespace factory
