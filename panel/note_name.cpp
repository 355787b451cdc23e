// Note names: twelve pitch classes and the octave, middle C (60) being C4.
#include "panel/note_name.h"

namespace panel {

std::string noteName(int note) {
    static const char* const kPitchClasses[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                "F#", "G",  "G#", "A",  "A#", "B"};
    if (note < 0) return "---";
    return std::string(kPitchClasses[note % 12]) + std::to_string(note / 12 - 1);
}

}  // namespace panel
