// The plugin's reports on its notification output, as the host hands them to the editor: a
// patch:Put whose body holds properties with their values (how the plugin reports), or a patch:Set
// of one property; each a parameter's property with its float value, one of the sequencer's
// properties (running, the step playing, the pattern's length, its notes, ...), a patch slot's
// result or the name of the performance that plays.
#pragma once

#include <cstdint>
#include <string>

#include <lv2/urid/urid.h>

#include "editor/editor_state.h"
#include "lv2/atom_reader.h"
#include "lv2/ui/message_urids.h"
#include "plugin/slot_request.h"

namespace lv2 {

// The properties a report in the buffer (`size` bytes, as the host gave it) tells, in order; none
// for any other message, or one that does not fit its buffer.
class ReportReader {
public:
    ReportReader(const MessageUrids& urids, const void* buffer, std::uint32_t size);
    // The next property with its value, which lies wholly inside the report; false once none is
    // left.
    bool next(LV2_URID& property, AtomRef& value);

private:
    ObjectReader body;          // a patch:Put's body
    LV2_URID setProperty = 0;   // a patch:Set's property, until it is read
    AtomRef setValue;
    bool putting = false;
};

// A parameter's value as the plugin plays it (a finite atom:Float); false for any other property.
bool readParameterValue(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                        audio::VaParameter& parameter, float& number);
// The newest of the editor's changes of each parameter the plugin has played, by parameter id;
// false for any other property.
bool readEditsPlayed(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                     std::uint32_t (&changes)[audio::kParameterCount]);
// Applies a property of the play state told to the state; true when what the editor shows
// changed.
bool applyProperty(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                   editor::EditorState& state);
// The name of the performance the plugin plays, at most 22 bytes up to its first NUL; false for
// any other property.
bool readPerformanceName(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                         std::string& name);
// The plugin's answer to a patch slot request; false for any other property.
bool readSlotResult(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                    plugin::SlotResult& result);

}  // namespace lv2
