// The frame clock: 1000 / 60 ms per frame as 16 ms plus a carried remainder, so frames stay at
// 60 a second without drifting; ticks are compared as unsigned differences.
#include "app/shell/frame_pacer.h"

namespace app {

namespace {

constexpr std::uint32_t kWholeMilliseconds = 1000 / FramePacer::kFramesPerSecond;
constexpr std::uint32_t kRemainder = 1000 % FramePacer::kFramesPerSecond;

// Whether tick a lies before tick b, across the counter's wrap.
bool before(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b) < 0;
}

}  // namespace

int FramePacer::waitMilliseconds(std::uint32_t now) const {
    if (!started || !before(now, nextFrame)) return 0;
    return static_cast<int>(nextFrame - now);
}

bool FramePacer::claimFrame(std::uint32_t now) {
    if (started && before(now, nextFrame)) return false;
    if (!started || now - nextFrame >= kWholeMilliseconds + 1) {
        // The first frame, or the loop fell behind (a long draw, a modal dialog): start afresh.
        started = true;
        nextFrame = now;
        remainder = 0;
    }
    nextFrame += kWholeMilliseconds;
    remainder += kRemainder;
    if (remainder >= kFramesPerSecond) {
        remainder -= kFramesPerSecond;
        ++nextFrame;
    }
    return true;
}

bool FramePacer::needsDrawing(const FrameSnapshot& shown) const {
    return !onScreenValid || !(shown == onScreen);
}

void FramePacer::frameDrawn(const FrameSnapshot& shown) {
    onScreen = shown;
    onScreenValid = true;
}

}  // namespace app
