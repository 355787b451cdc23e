// When the main loop draws: at most 60 frames a second on the loop's own clock, so that pacing
// does not depend on vertical sync, and only frames that would show something new. Between frames
// the loop sleeps in its event wait until input arrives or the next frame is due.
#pragma once

#include <cstdint>

#include "app/core/panel_names.h"

namespace app {

class FramePacer {
public:
    static constexpr std::uint32_t kFramesPerSecond = 60;

    // How long the loop may wait for events before the next frame is due, in milliseconds;
    // 0 when it is due.
    int waitMilliseconds(std::uint32_t now) const;
    // True when the next frame's time has come; the deadline then moves on by one frame period,
    // or starts again from now when the loop fell behind.
    bool claimFrame(std::uint32_t now);

    // Whether a frame that shows this must be drawn: it differs from the frame on screen, or the
    // window needs painting again.
    bool needsDrawing(const FrameSnapshot& shown) const;
    void frameDrawn(const FrameSnapshot& shown);
    // The window was exposed, resized or lost its render targets: the next frame is drawn
    // whatever it shows.
    void repaint() { onScreenValid = false; }

private:
    bool started = false;
    std::uint32_t nextFrame = 0;
    std::uint32_t remainder = 0;  // sixtieths of a millisecond carried to the next deadline
    FrameSnapshot onScreen;
    bool onScreenValid = false;
};

}  // namespace app
