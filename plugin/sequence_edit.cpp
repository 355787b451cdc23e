// The ranges an edit's numbers must keep.
#include "plugin/sequence_edit.h"

#include "audio/va_parameter.h"

namespace plugin {

namespace {

bool within(std::int32_t value, std::int32_t lowest, std::int32_t highest) {
    return value >= lowest && value <= highest;
}

}  // namespace

bool readSequenceEdit(std::int32_t kind, std::int32_t step, std::int32_t note,
                      std::int32_t velocity, SequenceEdit& out) {
    // Checked before the cast, so the switch meets only the listed kinds: with seven of them, 6
    // passes, and 7 or -1 is refused.
    if (!within(kind, 0, SequenceEdit::kKinds - 1)) return false;
    // Filled apart from `out`, so a refused edit leaves the caller's value untouched.
    SequenceEdit edit;
    edit.kind = static_cast<SequenceEdit::Kind>(kind);
    edit.step = step;
    edit.note = note;
    edit.velocity = velocity;
    // Only the kinds that act on a step ask for this; SetLength, ClearSequence and SetTempo pass
    // with any step number, which is copied as given.
    const bool stepInside = within(step, 0, audio::kSequenceStepCount - 1);
    using Kind = SequenceEdit::Kind;
    switch (edit.kind) {
        case Kind::SetStepNote:
            if (!stepInside || !within(note, -1, 127) || !within(velocity, 1, 127)) return false;
            break;
        case Kind::TransposeStep:
            if (!stepInside || !within(note, -127, 127)) return false;
            break;
        case Kind::ClearStep:
            if (!stepInside) return false;
            break;
        case Kind::SetLength:
            // The remainder test keeps whole blocks of 16: 40 lies inside the range but leaves 8,
            // so it is refused.
            if (!within(note, 16, audio::kSequenceStepCount) || note % 16 != 0) return false;
            break;
        case Kind::ClearSequence:
            break;
        case Kind::SetRecording:
            // Disarming needs a valid step too.
            if (!stepInside || !within(note, 0, 1)) return false;
            break;
        case Kind::SetTempo:
            if (!within(note, SequenceEdit::kLowestTempo, SequenceEdit::kHighestTempo))
                return false;
            break;
    }
    out = edit;
    return true;
}

}  // namespace plugin
