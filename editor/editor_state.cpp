// Ports and parameter ids, through the port table.
#include "editor/editor_state.h"

#include "plugin/port_table.h"

namespace editor {

int parameterOfPort(std::uint32_t port) {
    // The range is checked before the subtraction, which is unsigned and would wrap for a lower
    // port.
    if (port < plugin::kFirstParameterPort || port >= plugin::kSequencerRunPort) return -1;
    return audio::parameterIndex(
        plugin::kParameterPorts[port - plugin::kFirstParameterPort].parameter);
}

std::int64_t portOfParameter(int parameter) {
    if (parameter == kRunSwitch) return plugin::kSequencerRunPort;
    // Searched by id, since the table's order need not be the order of the ids; no match gives −1.
    for (std::uint32_t i = 0; i < audio::kParameterCount; ++i) {
        if (audio::parameterIndex(plugin::kParameterPorts[i].parameter) == parameter)
            return plugin::kFirstParameterPort + i;
    }
    return -1;
}

}  // namespace editor
