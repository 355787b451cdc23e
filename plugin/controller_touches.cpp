// The touch timer counted in frames, and what its touches do to the engine.
#include "plugin/controller_touches.h"

#include <algorithm>
#include <cmath>

namespace plugin {

namespace {

// A touch closes once it has stood still for more than the timer's time: one frame short of
// 120 ms closes it at the end of the block that reaches 120 ms.
std::int64_t stillFrames(double sampleRate) {
    return std::max<std::int64_t>(
               1, std::llround(instrument::TouchTimer::kStillSeconds * sampleRate)) -
           1;
}

}  // namespace

ControllerTouches::ControllerTouches(double sampleRate) : timer(stillFrames(sampleRate)) {}

void ControllerTouches::move(audio::VirtualAnalogSynth& synth, audio::VaParameter parameter,
                             float value) {
    if (timer.move(parameter, frame) == instrument::TouchTimer::Move::Ignored) return;
    // Begun on every movement: a transport change inside a touch has ended the engine's side.
    synth.beginControllerTouch(parameter);
    synth.setParameterValue(parameter, value);
}

void ControllerTouches::elapse(audio::VirtualAnalogSynth& synth, std::uint32_t frames) {
    frame += frames;
    timer.expire(frame, [&synth](audio::VaParameter p) { synth.endParameterTouch(p); });
}

void ControllerTouches::holdAgain(audio::VirtualAnalogSynth& synth) {
    timer.forEachOpen([&synth](audio::VaParameter p) { synth.beginControllerTouch(p); });
}

void ControllerTouches::clear(audio::VirtualAnalogSynth& synth) {
    timer.clear([&synth](audio::VaParameter p) { synth.endParameterTouch(p); });
}

}  // namespace plugin
