// MIDI as the application plays it: notes on every channel, pitch bend over ±2 semitones, channel
// and key pressure, controllers 1 and 74 on the filter cutoff and 11 on the master level, each a
// touch while it moves. Hosts also send "all notes off" and "all sound off" when they stop.
#pragma once

#include <cstdint>

#include "audio/virtual_analog_synth.h"
#include "plugin/controller_touches.h"

namespace plugin {

// The parameter a controller turns, Count for none; and a controller's value as the level it sets.
audio::VaParameter parameterOfController(std::uint8_t controller);
float controllerLevel(std::uint8_t value);

void playMidiMessage(const std::uint8_t* bytes, std::uint32_t size,
                     audio::VirtualAnalogSynth& synth, ControllerTouches& touches);

}  // namespace plugin
