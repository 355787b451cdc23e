/*
 * Turns controller messages into changes of the synth and the panel. handle() gives each message
 * to the instrument's rule with this object as the player. Fixed controllers, and learned knobs
 * that have an engine parameter, go through touch(), which opens an edit in the engine and the
 * history; expireTouches() has to run regularly to end it once the messages stop. Learning passes
 * from pressMidiLearn() to learnKnob() to learned().
 */
#include "app/midi/controller_input.h"

#include <SDL.h>

#include "app/core/app_lock_release.h"
#include "instrument/midi_rules.h"

namespace app {

using audio::VaParameter;

namespace {

constexpr std::uint32_t kLearnPromptMs = 30000;
constexpr std::uint32_t kLearnMessageMs = 2200;
constexpr std::uint32_t kLearnCancelMs = 1400;
constexpr std::uint32_t kReadoutAfterControllerMs = 3200;

}  // namespace

void ControllerInput::handle(int controller, int value) {
    instrument::playController(controller, value, *this);
}

void ControllerInput::silenceAll() {
    engine.allNotesOff();
}

void ControllerInput::releaseAll() {
    // Covers the whole MIDI note range, 0 to 127, so no record of held notes is needed.
    for (int note = 0; note < 128; ++note)
        engine.noteOff(note);
}

void ControllerInput::sustain(bool down) {
    engine.sustain(down);
}

void ControllerInput::touch(VaParameter parameter, std::uint32_t now) {
    using Move = instrument::TouchTimer::Move;
    const Move move = touches.move(parameter, now);
    // A reopened touch still has its earlier edit open, so that one is ended in the engine and the
    // history before the next begins. A move that only continues a touch starts no new history
    // entry.
    if (move == Move::Reopens) {
        engine.release(parameter);
        history.end();
    }
    if (move == Move::Opens || move == Move::Reopens) history.begin(controls.labelOf(parameter));
    engine.touch(parameter);
}

void ControllerInput::turn(VaParameter parameter, float value) {
    // The touch opens first, so that the new value falls inside the edit it begins.
    touch(parameter, SDL_GetTicks());
    engine.setParameter(parameter, value);
    controls.recordSelectedParameterLock(parameter, value);
}

bool ControllerInput::pressMidiLearn(bool clearAll) {
    if (clearAll) {
        // Cancelled as well as cleared, so that a half-finished learning does not stay armed.
        mappings.cancel();
        mappings.clear();
        bool saved = false;
        {
            const AppLockRelease release(appLock);
            saved = mappings.save();
        }
        status.post(
            saved ? "MIDI LEARN // ALL MAPPINGS CLEARED" : "LEARN NOT SAVED // CHECK CONFIG",
            kLearnMessageMs);
        return false;
    }
    if (mappings.stage() != MidiLearn::Stage::Off) {
        mappings.cancel();
        status.post("MIDI LEARN // CANCELLED", kLearnCancelMs);
        return false;
    }
    mappings.arm();
    controls.hideReadout();
    status.post("MIDI LEARN // TURN A KNOB", kLearnPromptMs);
    return true;
}

void ControllerInput::learnKnob(const ControlSurface::KnobAddress& knob) {
    // The section is kept as a plain int and cast back in applyLearnedController(). When the knob
    // is not taken, the status line stays as it was.
    if (!mappings.chooseKnob({static_cast<int>(knob.section), knob.row, knob.index})) return;
    status.post("LEARN " + controls.controlReadoutLabel() + " // MOVE A CC", kLearnPromptMs);
}

bool ControllerInput::learned(int controller, int value) {
    // bind() is tried only while a controller is awaited. If it refuses, the message goes on to
    // the lookup below and can still turn a knob learned earlier.
    if (mappings.stage() == MidiLearn::Stage::WaitingForController && mappings.bind(controller)) {
        const MidiLearn::Control control = mappings.chosen();
        applyLearnedController(control, value);
        bool saved = false;
        {
            const AppLockRelease release(appLock);
            saved = mappings.save();
        }
        controls.hideReadout();  // the message, not the readout
        status.post(saved ? "CC " + std::to_string(controller) + " LEARNED // " +
                                controls.controlReadoutLabel()
                          : "LEARN NOT SAVED // CHECK CONFIG",
                    kLearnMessageMs);
        return true;
    }
    const MidiLearn::Control* control = mappings.controlFor(controller);
    if (control == nullptr) return false;
    applyLearnedController(*control, value);
    return true;
}

void ControllerInput::applyLearnedController(const MidiLearn::Control& control, int value) {
    const auto section = static_cast<ControlSurface::Section>(control.section);
    // Maps 0 to 127 onto 0.0 to 1.0: 127 gives 1.0 and 64 about 0.504.
    const float v = static_cast<float>(value) / 127.0f;
    const std::uint32_t now = SDL_GetTicks();
    const VaParameter parameter = controls.parameterForControl(section, control.row, control.index);
    // Tempo, and a control without an engine parameter, set their value without opening a touch.
    if (section == ControlSurface::Section::Tempo || parameter == VaParameter::Count) {
        controls.setControlValue(section, control.row, control.index, v, false);
    } else {
        // A stream of messages is one touch, as a held knob is.
        touch(parameter, now);
        controls.setControlValue(section, control.row, control.index, v, true);
    }
    controls.showTurned({section, control.row, control.index}, now + kReadoutAfterControllerMs);
}

void ControllerInput::expireTouches(std::uint32_t now) {
    // A touch that ran out gets the release and the history end that match its opening in touch().
    touches.expire(now, [this](VaParameter parameter) {
        engine.release(parameter);
        history.end();
    });
}

std::string ControllerInput::midiLearnHint() const {
    switch (mappings.stage()) {
        case MidiLearn::Stage::WaitingForKnob:
            return "F8 CANCELS // SHIFT+F8 CLEARS ALL";
        case MidiLearn::Stage::WaitingForController:
            return "MOVE A CONTROLLER // F8 CANCELS";
        default:
            return {};
    }
}

}  // namespace app
