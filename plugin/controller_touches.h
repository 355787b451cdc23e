// Touches from controllers outside the panel: a moved control port or a MIDI controller opens a
// touch of its parameter, each further movement extends it, and it closes once the parameter has
// stood still for 120 ms (as the application does for MIDI controllers). While a touch is open
// the sequencer's locks and motion leave the parameter to the controller.
#pragma once

#include <cstdint>

#include "audio/virtual_analog_synth.h"

namespace plugin {

class ControllerTouches {
public:
    static constexpr double kStillSeconds = 0.120;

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
    bool open(audio::VaParameter parameter) const;

private:
    std::int64_t stillFrames;
    std::int64_t framesLeft[audio::kParameterCount] = {};  // 0: no touch open
};

}  // namespace plugin
