// MIDI controllers: the channel mode messages (all sound off, all notes off), the sustain pedal,
// the fixed ones (modulation wheel and brightness turn the cutoff, expression the level) and MIDI
// learn: F8 arms and cancels it (Shift+F8 forgets every mapping), the next knob grabbed is the one
// to learn, the next controller moved is bound to it and saved, and from then on that controller
// turns the knob as a drag does: the value, the readout, a touch that closes 120 ms after the
// last message, and the recording rule.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "app/controls/control_surface.h"
#include "app/core/engine_link.h"
#include "app/core/status_line.h"
#include "app/midi/midi_learn.h"
#include "audio/va_parameter.h"
#include "instrument/touch_timer.h"

namespace app {

class ControllerInput {
public:
    // mappings: the learned controllers, saved into the file they are kept in.
    // history: a controller's touch, from its first message until it stands still, is one edit.
    ControllerInput(EngineLink& engine, ControlSurface& controls, StatusLine& status,
                    MidiLearn& mappings, EditHistory& history,
                    std::unique_lock<std::mutex>*& appLock)
        : engine(engine),
          controls(controls),
          status(status),
          mappings(mappings),
          history(history),
          appLock(appLock) {}

    // A controller message from a MIDI input, by the instrument's rule (instrument/midi_rules.h),
    // whose player for controllers this is.
    void handle(int controller, int value);
    // Touches of controllers that stood still for a while close.
    void expireTouches(std::uint32_t now);

    // What the rule asks of the controllers.
    void silenceAll();
    void releaseAll();
    void sustain(bool down);
    // A controller message for learning or for a learned knob; false when it is neither.
    bool learned(int controller, int value);
    // A fixed controller turns its parameter as a drag does, a touch while it moves.
    void turn(audio::VaParameter parameter, float value);

    // MIDI learn: arm or cancel (or, with clearAll, forget every mapping); true when it armed,
    // and the home page shows the prompt.
    bool pressMidiLearn(bool clearAll);
    // A grabbed knob becomes the one to learn, when learning waits for one.
    void learnKnob(const ControlSurface::KnobAddress& knob);
    // The status screen's hint while learning, empty otherwise.
    std::string midiLearnHint() const;

    // The controllers' touches, in milliseconds of the ticks.
    instrument::TouchTimer touches{kControllerTouchMs};

private:
    static constexpr std::int64_t kControllerTouchMs = 120;

    // The touch of a controller's parameter opens or goes on.
    void touch(audio::VaParameter parameter, std::uint32_t now);
    void applyLearnedController(const MidiLearn::Control& control, int value);

    EngineLink& engine;
    ControlSurface& controls;
    StatusLine& status;
    MidiLearn& mappings;
    EditHistory& history;
    std::unique_lock<std::mutex>*& appLock;
};

}  // namespace app
