#include "app/midi/controller_input.h"

#include <SDL.h>

#include "app/core/app_lock_release.h"
#include "midi/controller_numbers.h"

namespace app {

using audio::VaParameter;

namespace {

constexpr std::uint32_t kLearnPromptMs = 30000;
constexpr std::uint32_t kLearnMessageMs = 2200;
constexpr std::uint32_t kLearnCancelMs = 1400;
constexpr std::uint32_t kControllerTouchTimeoutMs = 120;
constexpr std::uint32_t kReadoutAfterControllerMs = 3200;

}  // namespace

void ControllerInput::handle(int controller, int value) {
    if (controller == midi::kAllSoundOff) {
        engine.allNotesOff();
        return;
    }
    if (controller == midi::kAllNotesOff) {
        engine.sustain(false);  // held notes go too
        for (int note = 0; note < 128; ++note)
            engine.noteOff(note);
        return;
    }
    if (handleLearnedController(controller, value)) return;
    if (controller == midi::kSustainPedal) {
        engine.sustain(value >= midi::kPedalDown);
        return;
    }
    VaParameter parameter = VaParameter::Count;
    std::uint32_t* touchTick = nullptr;
    if (controller == midi::kModulationWheel || controller == midi::kBrightness) {
        parameter = VaParameter::FilterCutoff;
        touchTick = &midiCutoffTouchTick;
    } else if (controller == midi::kExpression) {
        parameter = VaParameter::MasterLevel;
        touchTick = &midiLevelTouchTick;
    }
    if (touchTick == nullptr) return;
    const std::uint32_t now = SDL_GetTicks();
    if (*touchTick != 0 && now - *touchTick > kControllerTouchTimeoutMs) {
        engine.release(parameter);
    }
    engine.touch(parameter);
    const float turned = static_cast<float>(value) / 127.0f;
    engine.setParameter(parameter, turned);
    controls.recordSelectedParameterLock(parameter, turned);
    *touchTick = now;
}

bool ControllerInput::pressMidiLearn(bool clearAll) {
    if (clearAll) {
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
    status.post("MIDI LEARN // TURN A KNOB ON THE PANEL", kLearnPromptMs);
    return true;
}

void ControllerInput::learnKnob(const ControlSurface::KnobAddress& knob) {
    if (!mappings.chooseKnob({static_cast<int>(knob.section), knob.row, knob.index})) return;
    status.post("LEARN " + controls.controlReadoutLabel() + " // MOVE A CONTROLLER",
                kLearnPromptMs);
}

bool ControllerInput::handleLearnedController(int controller, int value) {
    if (mappings.stage() == MidiLearn::Stage::WaitingForController && mappings.bind(controller)) {
        const MidiLearn::Control control = mappings.chosen();
        applyLearnedController(control, value);
        bool saved = false;
        {
            const AppLockRelease release(appLock);
            saved = mappings.save();
        }
        controls.hideReadout();  // the message, not the readout
        status.post(saved ? "CC " + std::to_string(controller) + " // " +
                                controls.controlReadoutLabel() + " // LEARNED"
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
    const float v = static_cast<float>(value) / 127.0f;
    const std::uint32_t now = SDL_GetTicks();
    const VaParameter parameter = controls.parameterForControl(section, control.row, control.index);
    if (section == ControlSurface::Section::Tempo || parameter == VaParameter::Count) {
        controls.setControlValue(section, control.row, control.index, v, false);
    } else {
        // A stream of messages is one touch, as a held knob is.
        std::uint32_t& touch = learnedTouchTicks[static_cast<int>(parameter)];
        if (touch != 0 && now - touch > kControllerTouchTimeoutMs) {
            engine.release(parameter);
        }
        engine.touch(parameter);
        controls.setControlValue(section, control.row, control.index, v, true);
        touch = now;
    }
    controls.showTurned({section, control.row, control.index}, now + kReadoutAfterControllerMs);
}

void ControllerInput::expireTouches(std::uint32_t now) {
    if (midiCutoffTouchTick != 0 && now - midiCutoffTouchTick > kControllerTouchTimeoutMs) {
        engine.release(VaParameter::FilterCutoff);
        midiCutoffTouchTick = 0;
    }
    if (midiLevelTouchTick != 0 && now - midiLevelTouchTick > kControllerTouchTimeoutMs) {
        engine.release(VaParameter::MasterLevel);
        midiLevelTouchTick = 0;
    }
    for (int id = 0; id < audio::kParameterCount; ++id) {
        std::uint32_t& touch = learnedTouchTicks[id];
        if (touch == 0 || now - touch <= kControllerTouchTimeoutMs) continue;
        engine.release(static_cast<VaParameter>(id));
        touch = 0;
    }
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
