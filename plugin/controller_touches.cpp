// Touch timers of the parameters outside controllers move, counted in frames.
#include "plugin/controller_touches.h"

#include <algorithm>
#include <cmath>

namespace plugin {

// Keeps a countdown of frames for each parameter, and a count above zero is what marks its touch
// as open. A movement begins the synth's touch, sets the value and refills the count; elapse
// drains the counts and ends the touches that run out, while clear ends them early. At 48 kHz a
// full count is 5760 frames, and the minimum of 1 keeps a fresh touch open at any rate.
ControllerTouches::ControllerTouches(double sampleRate)
    : stillFrames(std::max<std::int64_t>(1, std::llround(kStillSeconds * sampleRate))) {}

void ControllerTouches::move(audio::VirtualAnalogSynth& synth, audio::VaParameter parameter,
                             float value) {
    const int p = audio::parameterIndex(parameter);
    if (p < 0) return;
    // Begun on every movement: a transport change inside a touch has ended the engine's side.
    synth.beginControllerTouch(parameter);
    synth.setParameterValue(parameter, value);
    framesLeft[p] = stillFrames;
}

void ControllerTouches::elapse(audio::VirtualAnalogSynth& synth, std::uint32_t frames) {
    for (int p = 0; p < audio::kParameterCount; ++p) {
        if (framesLeft[p] <= 0) continue;
        framesLeft[p] -= frames;
        // A block may overshoot: 10 frames left minus 64 gives −54, which is set back to 0.
        if (framesLeft[p] <= 0) {
            framesLeft[p] = 0;
            synth.endParameterTouch(static_cast<audio::VaParameter>(p));
        }
    }
}

void ControllerTouches::holdAgain(audio::VirtualAnalogSynth& synth) {
    for (int p = 0; p < audio::kParameterCount; ++p) {
        // The countdown is not refilled, so the touch still closes when it would have.
        if (framesLeft[p] > 0) synth.beginControllerTouch(static_cast<audio::VaParameter>(p));
    }
}

void ControllerTouches::clear(audio::VirtualAnalogSynth& synth) {
    for (int p = 0; p < audio::kParameterCount; ++p) {
        if (framesLeft[p] > 0) synth.endParameterTouch(static_cast<audio::VaParameter>(p));
        framesLeft[p] = 0;
    }
}

bool ControllerTouches::open(audio::VaParameter parameter) const {
    const int p = audio::parameterIndex(parameter);
    return p >= 0 && framesLeft[p] > 0;
}

}  // namespace plugin
