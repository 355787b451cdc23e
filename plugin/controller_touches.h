// Touches from controllers outside the panel, on the engine itself: a host's control or a MIDI
// controller opens a touch of its parameter, each further movement extends it, and it closes by
// the instrument's rule (instrument/touch_timer.h), counted here in frames: at the end of the
// block in which the parameter has stood still for 120 ms. While a touch is open the sequencer's
// locks and motion leave the parameter to the controller.
#pragma once

#include <cstdint>

#include "audio/virtual_analog_synth.h"
#include "instrument/touch_timer.h"

namespace plugin {

class ControllerTouches {
public:
    explicit ControllerTouches(double sampleRate);

    // Sets the value and opens or extends the parameter's touch.
    void move(audio::VirtualAnalogSynth& synth, audio::VaParameter parameter, float value);
    // Lets frames pass; touches that stood still long enough close.
    void elapse(audio::VirtualAnalogSynth& synth, std::uint32_t frames);
    // The engine ends every touch when its sequencer starts or stops; a controller still moving
    // keeps holding its parameter.
    void holdAgain(audio::VirtualAnalogSynth& synth);
    // Forgets every touch.
    void clear(audio::VirtualAnalogSynth& synth);
    bool open(audio::VaParameter parameter) const { return timer.open(parameter); }

private:
    instrument::TouchTimer timer;
    std::int64_t frame = 0;  // frames played since the touches began
};

}  // namespace plugin
