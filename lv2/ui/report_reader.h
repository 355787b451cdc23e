// The plugin's reports on its notification output, as the host hands them to the editor: a
// patch:Set of a parameter's property with its float value.
#pragma once

#include <cstdint>

#include "lv2/ui/message_urids.h"

namespace editor {

struct ParameterValue {
    int parameter = -1;  // parameter id
    float value = 0.0f;
};

// The parameter and value a report sets; false for any other message or one that does not fit
// its buffer. `size` is the buffer's size in bytes as the host gave it.
bool readParameterReport(const MessageUrids& urids, const void* buffer, std::uint32_t size,
                         ParameterValue& result);

}  // namespace editor
