// MIDI learn in the application: F8 arms and cancels it (Shift+F8 forgets every mapping), the
// next knob grabbed is the one to learn, the next controller moved is bound to it and saved, and
// from then on that controller turns the knob as a drag does: the value, the readout, a touch
// that closes 120 ms after the last message, and the recording rule.
#include "ui/app_lock_release.h"
#include "ui/va_app.h"

namespace ui {

using audio::VaParameter;

namespace {

constexpr std::uint32_t kLearnPromptMs = 30000;
constexpr std::uint32_t kLearnMessageMs = 2200;
constexpr std::uint32_t kLearnCancelMs = 1400;
constexpr std::uint32_t kControllerTouchTimeoutMs = 120;
constexpr std::uint32_t kReadoutAfterControllerMs = 3200;

}  // namespace

void VaApp::pressMidiLearn(bool clearAll) {
    if (clearAll) {
        midiLearn.cancel();
        midiLearn.clear();
        bool saved = false;
        {
            const AppLockRelease release(appLock);
            saved = midiLearn.save(midiLearnPath());
        }
        postStatus(saved ? "MIDI LEARN // ALL MAPPINGS CLEARED" : "LEARN NOT SAVED // CHECK CONFIG",
                   kLearnMessageMs);
        return;
    }
    if (midiLearn.stage() != MidiLearn::Stage::Off) {
        midiLearn.cancel();
        postStatus("MIDI LEARN // CANCELLED", kLearnCancelMs);
        return;
    }
    midiLearn.arm();
    screenDialog = 0;  // the home page shows the prompt
    readoutUntil = 0;
    postStatus("MIDI LEARN // TURN A KNOB ON THE PANEL", kLearnPromptMs);
}

void VaApp::learnKnob(Section section, int row, int index) {
    if (!midiLearn.chooseKnob({static_cast<int>(section), row, index})) return;
    postStatus("LEARN " + controlReadoutLabel() + " // MOVE A CONTROLLER", kLearnPromptMs);
}

bool VaApp::handleLearnedController(int controller, int value) {
    if (midiLearn.stage() == MidiLearn::Stage::WaitingForController && midiLearn.bind(controller)) {
        const MidiLearn::Control control = midiLearn.chosen();
        applyLearnedController(control, value);
        bool saved = false;
        {
            const AppLockRelease release(appLock);
            saved = midiLearn.save(midiLearnPath());
        }
        readoutUntil = 0;  // the message, not the readout
        postStatus(saved ? "CC " + std::to_string(controller) + " // " + controlReadoutLabel() +
                               " // LEARNED"
                         : "LEARN NOT SAVED // CHECK CONFIG",
                   kLearnMessageMs);
        return true;
    }
    const MidiLearn::Control* control = midiLearn.controlFor(controller);
    if (control == nullptr) return false;
    applyLearnedController(*control, value);
    return true;
}

void VaApp::applyLearnedController(const MidiLearn::Control& control, int value) {
    const auto section = static_cast<Section>(control.section);
    const float v = static_cast<float>(value) / 127.0f;
    const std::uint32_t now = SDL_GetTicks();
    const VaParameter parameter = parameterForControl(section, control.row, control.index);
    if (section == Section::Tempo || parameter == VaParameter::Count) {
        setControlValue(section, control.row, control.index, v, false);
    } else {
        // A stream of messages is one touch, as a held knob is.
        std::uint32_t& touch = learnedTouchTicks[static_cast<int>(parameter)];
        if (touch != 0 && now - touch > kControllerTouchTimeoutMs) {
            engine.release(parameter);
        }
        engine.touch(parameter);
        setControlValue(section, control.row, control.index, v, true);
        touch = now;
    }
    if (dragActive == 0) {  // a knob held with the mouse keeps the readout
        dragSection = section;
        dragRow = control.row;
        dragIndex = control.index;
        readoutUntil = now + kReadoutAfterControllerMs;
    }
}

void VaApp::expireLearnedTouches(std::uint32_t now) {
    for (int id = 0; id < audio::kParameterCount; ++id) {
        std::uint32_t& touch = learnedTouchTicks[id];
        if (touch == 0 || now - touch <= kControllerTouchTimeoutMs) continue;
        engine.release(static_cast<VaParameter>(id));
        touch = 0;
    }
}

std::string VaApp::midiLearnHint() const {
    switch (midiLearn.stage()) {
        case MidiLearn::Stage::WaitingForKnob:
            return "F8 CANCELS // SHIFT+F8 CLEARS ALL";
        case MidiLearn::Stage::WaitingForController:
            return "MOVE A CONTROLLER // F8 CANCELS";
        default:
            return {};
    }
}

}  // namespace ui
