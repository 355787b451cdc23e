// The panel's controls as parameters: which parameter a control drives, the knob in hand (grabbed
// by a press, the wheel, a double click or a learned controller) and how it turns, the one
// recording rule for knobs and controllers, and the two-line readout of the control last
// touched. It reaches the engine only through the engine link.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/controls/edit_history.h"
#include "app/controls/sequencer_editor.h"
#include "app/core/engine_link.h"
#include "audio/va_parameter.h"
#include "panel/panel_gestures.h"

namespace app {

class ControlSurface {
public:
    using Section = panel::Section;
    using KnobAddress = panel::KnobAddress;

    // gestures: the panel's pointer gestures, told of a knob grabbed other than by a press.
    // sequencer: its selected step is where a lock is recorded while the sequence stands.
    // history: a knob held and let go is one edit.
    ControlSurface(EngineLink& engine, panel::PanelGestures& gestures,
                   const SequencerEditor& sequencer, EditHistory& history)
        : engine(engine), gestures(gestures), sequencer(sequencer), history(history) {}

    audio::VaParameter parameterForControl(Section section, int row, int index) const;
    float controlValue(Section section, int row, int index) const;
    void setControlValue(Section section, int row, int index, float value, bool record);
    void recordSelectedParameterLock(audio::VaParameter parameter, float value);

    void beginDrag(Section section, int row, int index, int y, float startValue);
    // A move of the knob in hand to the pointer's y, as the panel's gestures move it.
    void updateDrag(int y);
    void endDrag();
    // The first knob whose hit area holds the logical point (the tempo knob is not among them).
    bool knobAt(int x, int y, KnobAddress& knob) const;
    // Grabs the first knob whose hit area holds the logical point; false when none does.
    bool grabKnobAt(int x, int y);
    // The wheel gesture settings.txt can turn on: false where no knob is.
    bool turnKnobAt(int x, int y, int notches, bool fine);
    void turnKnob(const KnobAddress& knob, int y, int notches, bool fine);
    // The knob commands of the panel's gestures; false for any other command.
    bool apply(const panel::PanelCommand& command);
    // A knob turned from outside (a learned controller) shows in the readout until the given
    // tick, unless a knob is held with the mouse.
    void showTurned(const KnobAddress& knob, std::uint32_t untilTick);

    std::string controlReadoutLabel() const;
    // The readout's label of the knob that drives a parameter.
    std::string labelOf(audio::VaParameter parameter) const;
    std::string controlReadoutValue() const;

    // Called with every knob grabbed (MIDI learn waits for one).
    std::function<void(const KnobAddress&)> onGrab;

    // The knob in hand as beginDrag set it, which the readout and updateDrag read.
    std::int32_t dragActive = 0;
    Section dragSection = Section::Filter;
    std::int32_t dragRow = 0;
    std::int32_t dragIndex = 0;
    std::int32_t dragStartY = 0;
    float dragStartValue = 0.0f;
    std::uint32_t readoutUntil = 0;
    // The status screen shows its message again instead of the last knob's readout.
    void hideReadout() { readoutUntil = 0; }

private:
    static std::string labelAt(Section section, int row, int index);

    EngineLink& engine;
    panel::PanelGestures& gestures;
    const SequencerEditor& sequencer;
    EditHistory& history;
};

}  // namespace app
