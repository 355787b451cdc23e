// Whether the delay lines still hold anything audible, from what was last written into them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace audio {

// Counts the frames since a sample above the silence level was written into either delay line.
// Once a whole line's length has passed without one, every sample in the lines lies below that
// level, and without new input the feedback (a loop gain of at most 0.94 through a tanh) only makes
// them smaller: the delay can no longer put out an audible sample, now or later.
class DelaySilence {
public:
    // 2^-24, −144 dBFS: well below the smallest step a 24-bit output can show.
    static constexpr float kLevel = 5.9604645e-8f;

    // The lines were just filled with zeros.
    void clear() { quietFrames = kAlways; }

    void written(float left, float right) {
        // A NaN is not below the level, so it counts as sound.
        if (std::fabs(left) <= kLevel && std::fabs(right) <= kLevel) {
            if (quietFrames < kAlways) ++quietFrames;
        } else {
            quietFrames = 0;
        }
    }

    bool silent(std::size_t lineLength) const { return quietFrames >= lineLength; }

private:
    static constexpr std::uint64_t kAlways = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t quietFrames = kAlways;
};

}  // namespace audio
