// What a press on the panel hits: the knobs (each addressed by section, row and index, and the
// parameter it drives), the buttons, the status screen's three touch areas and the sequencer
// screen's step columns. Hit testing lives here and nowhere else; drawing uses the same geometry.
#pragma once

#include "audio/va_parameter.h"

namespace panel {

enum class Section {
    Lfo,
    Oscillator,
    Utility,
    Mixer,
    Filter,
    AmpEnvelope,
    FilterEnvelope,
    Delay,
    Tempo
};

struct KnobAddress {
    Section section = Section::Tempo;
    int row = 0;
    int index = 0;
};

// The header buttons, then the transport's.
enum class PanelButton { Patch, Midi, Save, Load, Export, Run, Record, Clear, Length };

// The parameter a knob drives; Count for the tempo knob and for no knob.
audio::VaParameter parameterForKnob(const KnobAddress& knob);
// The value a double click returns a knob to, 0..1.
float initialKnobValue(const KnobAddress& knob);
// How far the pointer travels, in logical pixels, to turn a knob through its whole range.
float knobTravel(const KnobAddress& knob);

bool pointInCircle(int x, int y, int cx, int cy, int r);
// The first parameter knob whose hit area holds the point (the tempo knob is not among them).
bool knobAt(int x, int y, KnobAddress& knob);
// The tempo knob first, then the parameter knobs.
bool knobOrTempoAt(int x, int y, KnobAddress& knob);
bool tempoKnobAt(int x, int y);
bool headerButtonAt(int x, int y, PanelButton& button);
bool transportButtonAt(int x, int y, PanelButton& button);
// The status screen's touch areas: 0 left, 1 centre, 2 right; −1 outside the screen.
int statusScreenAreaAt(int x, int y);
// Whether a press lands on the sequencer screen, and the step under a press at x on a page.
bool sequencerScreenAt(int x, int y);
int stepAt(int x, int page);

}  // namespace panel
