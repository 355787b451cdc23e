// The editor's turn of a control, the same in every format: a knob's (or the run switch's) grab,
// each value it takes and its release, by the control's address. With the pattern's edits
// (sequence_edit.h) and the patch slots' requests (slot_request.h), what the editor asks of the
// instrument; each format carries them its own way (a ring to the thread that plays, the host's
// parameter gestures, LV2 port writes).
#pragma once

#include <cstdint>

#include "plugin/parameter_address.h"

namespace plugin {

struct KnobEdit {
    enum class Kind : std::uint8_t { Begin, Change, End };
    Kind kind = Kind::Change;
    ParameterAddress address;
    // The engine's normalised value, 0..1 (0 or 1 for the run switch): a change's, or at the
    // release the last one's.
    float value = 0.0f;
    // A sound parameter's change's number, which its format confirms once the plugin has played
    // it (edits_played.h); at the release the last change's; 0 for none.
    std::uint32_t change = 0;
};

}  // namespace plugin
