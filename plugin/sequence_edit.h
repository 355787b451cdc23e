// A change to the pattern that an editor asks of the instrument: a step's note, a step moved by
// semitones, a step cleared, the pattern's length, the whole pattern and its motion cleared,
// recording armed (from a step, where played notes go while the pattern stands) or made safe, or
// the performance's own tempo (which plays where the host's transport does not lead).
// It crosses from the editor to the thread that plays as plain numbers (an LV2 message, or a ring
// inside one process), so numbers from outside are checked before they become one.
#pragma once

#include <cstdint>

namespace plugin {

struct SequenceEdit {
    enum class Kind : std::int32_t {
        SetStepNote,
        TransposeStep,
        ClearStep,
        SetLength,
        ClearSequence,
        SetRecording,
        SetTempo,
    };
    static constexpr std::int32_t kKinds = 7;
    // A tempo travels in hundredths of a beat per minute, within the sequencer's 30 to 300.
    static constexpr std::int32_t kLowestTempo = 3000;
    static constexpr std::int32_t kHighestTempo = 30000;

    Kind kind = Kind::ClearStep;
    std::int32_t step = 0;
    // A note 0..127 or −1 for a rest; the semitones of a transposition; the steps of a length; 1 to
    // arm recording, 0 to make it safe; a tempo in hundredths of a beat per minute.
    std::int32_t note = -1;
    std::int32_t velocity = 108;
};

// The edit that these numbers describe; false for an unknown kind or a field out of its range: a
// step outside the pattern's 64, a note outside −1..127 or a velocity outside 1..127, a
// transposition beyond ±127 semitones, a length other than 16, 32, 48 or 64, a recording flag
// other than 0 or 1, a tempo outside 30 to 300 beats per minute.
bool readSequenceEdit(std::int32_t kind, std::int32_t step, std::int32_t note,
                      std::int32_t velocity, SequenceEdit& out);

}  // namespace plugin
