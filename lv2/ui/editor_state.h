// What the editor shows, as the plugin last told it: each parameter's value (0..1, by parameter
// id) from its control port or the plugin's reports, and the sequencer's controls.
#pragma once

#include <cstdint>

#include "audio/va_parameter.h"

namespace editor {

struct EditorState {
    float values[audio::kParameterCount] = {};
    bool running = false;  // the Sequencer Run port
    int pattern = 0;       // the Pattern port's mode

    EditorState() {
        for (int p = 0; p < audio::kParameterCount; ++p)
            values[p] = audio::kParameterDefaults[p];
    }
};

// The parameter id of a parameter port, or −1 for any other port.
int parameterOfPort(std::uint32_t port);
// The control port of a parameter id, or a negative number for no parameter.
std::int64_t portOfParameter(int parameter);

}  // namespace editor
