// The sustain pedal: while it is down, notes released by noteOff keep sounding in their envelope's
// sustain stage (and can be stolen like any voice); when it goes up they are released as noteOff
// would have released them. The sequencer's own note ends are not held.
#include <algorithm>

#include "audio/virtual_analog_synth.h"

namespace audio {

void VirtualAnalogSynth::setSustain(bool down) {
    if (sustainPedal == down) return;
    sustainPedal = down;
    if (down) return;
    for (int note = 0; note < kNoteCount; ++note) {
        if (!sustainedNotes[note]) continue;
        sustainedNotes[note] = false;
        releaseNote(note);
    }
}

bool VirtualAnalogSynth::holdReleasedNote(int note) {
    if (!sustainPedal || note < 0 || note >= kNoteCount) return false;
    sustainedNotes[note] = true;
    return true;
}

// A note played again is held by its key, not by the pedal, until it is released again.
void VirtualAnalogSynth::forgetSustainedNote(int note) {
    if (note >= 0 && note < kNoteCount) sustainedNotes[note] = false;
}

void VirtualAnalogSynth::clearSustain() {
    sustainPedal = false;
    std::fill(std::begin(sustainedNotes), std::end(sustainedNotes), false);
}

}  // namespace audio
