// What a MIDI channel message does to the instrument, the same in the program and in every plugin
// format, on any channel: notes; pitch bend over ±2 semitones; channel and key pressure on the one
// pressure input; all sound off (120) silences at once and all notes off (123) lifts the pedal and
// releases every note; then a learned controller turns its knob; the sustain pedal (64) holds
// released notes from 64 up; the modulation wheel (1) and brightness (74) turn the cutoff and
// expression (11) the master level.
//
// A front end plays the rule through a player of its own, any type with these members:
//   noteOn(int note, int velocity)  noteOff(int note)  silenceAll()  releaseAll()
//   sustain(bool down)  pitchBend(float semitones)  pressure(float level)
//   bool learned(int controller, int value)  (true when a learned controller took the message)
//   turn(audio::VaParameter parameter, float value)
// Real-time safe when the player is.
#pragma once

#include "audio/va_parameter.h"
#include "midi/controller_numbers.h"
#include "midi/midi_messages.h"

namespace instrument {

inline constexpr float kBendSemitones = 2.0f;

// The parameter a controller turns, Count for none.
constexpr audio::VaParameter parameterOfController(int controller) {
    switch (controller) {
        case midi::kModulationWheel:
        case midi::kBrightness:
            return audio::VaParameter::FilterCutoff;
        case midi::kExpression:
            return audio::VaParameter::MasterLevel;
        default:
            return audio::VaParameter::Count;
    }
}

// A data byte 0..127 as the level 0..1 it sets.
constexpr float controllerLevel(int value) {
    return static_cast<float>(value) / 127.0f;
}

// A 14-bit bend, 8192 at rest, in semitones.
constexpr float bendSemitones(int bend) {
    return (static_cast<float>(bend) - 8192.0f) / 8192.0f * kBendSemitones;
}

template <typename Player>
void playController(int controller, int value, Player& player) {
    if (controller == midi::kAllSoundOff) {
        player.silenceAll();
        return;
    }
    if (controller == midi::kAllNotesOff) {
        player.sustain(false);  // held notes go too
        player.releaseAll();
        return;
    }
    if (player.learned(controller, value)) return;
    if (controller == midi::kSustainPedal) {
        player.sustain(value >= midi::kPedalDown);
        return;
    }
    const audio::VaParameter turned = parameterOfController(controller);
    if (turned != audio::VaParameter::Count) player.turn(turned, controllerLevel(value));
}

template <typename Player>
void playChannelMessage(const midi::MidiInputEvent& event, Player& player) {
    if (event.controlChange) {
        playController(event.controller, event.value, player);
    } else if (event.pitchBend) {
        player.pitchBend(bendSemitones(event.pitchBendValue));
    } else if (event.aftertouch) {
        player.pressure(controllerLevel(event.pressure));
    } else if (event.noteOn) {
        player.noteOn(event.note, event.velocity);
    } else {
        player.noteOff(event.note);
    }
}

}  // namespace instrument
