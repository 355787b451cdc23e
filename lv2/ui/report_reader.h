// The plugin's reports on its notification output, as the host hands them to the editor: a
// patch:Set of a parameter's property with its float value, or of one of the sequencer's
// properties (running, the step playing, the pattern's length, its notes).
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_state.h"
#include "lv2/ui/message_urids.h"
#include "plugin/slot_request.h"

namespace editor {

// Applies the report in the buffer (`size` bytes, as the host gave it) to the state, leaving the
// held parameter (the knob under the pointer) alone; true when what the editor shows changed.
// Any other message, or one that does not fit its buffer, changes nothing.
bool applyReport(const MessageUrids& urids, const void* buffer, std::uint32_t size,
                 int heldParameter, EditorState& state);
// The name of the performance the plugin plays, at most 22 bytes up to its first NUL; false for
// any other message.
bool readPerformanceName(const MessageUrids& urids, const void* buffer, std::uint32_t size,
                         std::string& name);
// The plugin's answer to a patch slot request; false for any other message.
bool readSlotResult(const MessageUrids& urids, const void* buffer, std::uint32_t size,
                    plugin::SlotResult& result);

}  // namespace editor
