// The factory performances as they were designed: each one set up on an engine through the same
// operations a musician's knob turns, step edits and recorded motion reach, so that the bank in
// assets/factory is made (and checked) from this source rather than edited by hand.
#pragma once

#include <string>

#include "audio/virtual_analog_synth.h"

namespace factory {

// How a performance is tried: a held chord (sustained sounds), a phrase in its register (plucks,
// basses, keys, bells) or its own sequence.
enum class Audition { Chord, Phrase, Sequence };

struct Design {
    const char* fileStem;  // "01-acid-run": the bank's file is fileStem + ".kva"
    const char* name;      // the name the panel shows
    void (*build)(audio::VirtualAnalogSynth& synth);
    int previewNote;  // a note that shows the sound off when it has no sequence
    const char* family;
    Audition audition;
    const char* tryThis;  // a hint for the README's table
};

int designCount();
const Design& design(int index);

// Applies a design to a newly made engine.
void buildDesign(int index, audio::VirtualAnalogSynth& synth);

}  // namespace factory
