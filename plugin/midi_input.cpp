// One MIDI message to the engine, on any channel.
#include "plugin/midi_input.h"

#include "midi/controller_numbers.h"

namespace plugin {

namespace {

using audio::VaParameter;

// Turns one raw MIDI message into calls and field writes on the synth. playMidiMessage masks off
// the channel, so notes, pressure and bend act alike on all sixteen. Control changes go on to
// controlChange, which sends a mapped controller through the touches and handles the pedal and the
// two "off" controllers itself. Program changes and system messages alter nothing.
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kKeyPressure = 0xA0;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kChannelPressure = 0xD0;
constexpr std::uint8_t kPitchBend = 0xE0;

using midi::kAllNotesOff;
using midi::kAllSoundOff;
using midi::kBrightness;
using midi::kExpression;
using midi::kModulationWheel;
using midi::kPedalDown;
using midi::kSustainPedal;

constexpr float kBendSemitones = 2.0f;

void controlChange(std::uint8_t controller, std::uint8_t value, audio::VirtualAnalogSynth& synth,
                   ControllerTouches& touches) {
    const VaParameter moved = parameterOfController(controller);
    // Count means the controller turns no parameter, and only then does the switch below get to
    // see it.
    if (moved != VaParameter::Count) {
        touches.move(synth, moved, controllerLevel(value));
        return;
    }
    switch (controller) {
        case kSustainPedal:  // down at 64 and above, on every channel
            synth.setSustain(value >= kPedalDown);
            break;
        case kAllSoundOff:
            synth.allNotesOff();
            break;
        case kAllNotesOff:
            synth.setSustain(false);  // held notes go too
            for (int note = 0; note < 128; ++note)
                synth.noteOff(note);  // each with its normal release
            break;
        default:
            break;
    }
}

}  // namespace

audio::VaParameter parameterOfController(std::uint8_t controller) {
    switch (controller) {
        case kModulationWheel:
        case kBrightness:
            return VaParameter::FilterCutoff;
        case kExpression:
            return VaParameter::MasterLevel;
        default:
            return VaParameter::Count;
    }
}

float controllerLevel(std::uint8_t value) {
    // Dividing by 127, the largest 7-bit value, lets the top of the travel reach exactly 1; 64
    // gives about 0.504.
    return static_cast<float>(value) / 127.0f;
}

void playMidiMessage(const std::uint8_t* bytes, std::uint32_t size,
                     audio::VirtualAnalogSynth& synth, ControllerTouches& touches) {
    if (size < 2) return;
    const std::uint8_t status = bytes[0] & 0xF0;
    const std::uint8_t first = bytes[1] & 0x7F;
    if (status == kChannelPressure) {
        synth.pressure = static_cast<float>(first) / 127.0f;
        return;
    }
    // Channel pressure is complete in two bytes, so it is handled above this check; the kinds
    // below need bytes[2].
    if (size < 3) return;
    const std::uint8_t second = bytes[2] & 0x7F;
    switch (status) {
        case kNoteOn:
            // A note-on with velocity 0 is MIDI's other way of writing a note-off.
            if (second > 0) {
                synth.noteOn(first, second);
            } else {
                synth.noteOff(first);
            }
            break;
        case kNoteOff:
            synth.noteOff(first);
            break;
        case kKeyPressure:  // any key's pressure moves the one pressure input
            synth.pressure = static_cast<float>(second) / 127.0f;
            break;
        case kControlChange:
            controlChange(first, second, synth, touches);
            break;
        case kPitchBend: {
            // The low seven bits come first. Together the two bytes span 0 to 16383 with rest at
            // 8192: 0 bends by -2 semitones, 8192 by none and 16383 by just under +2.
            const int bend = first | (second << 7);
            synth.pitchBend = (static_cast<float>(bend) - 8192.0f) / 8192.0f * kBendSemitones;
            break;
        }
        default:
            break;
    }
}

}  // namespace plugin
