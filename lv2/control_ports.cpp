// Control ports compared with the values last seen: only a change turns a knob.
#include "lv2/control_ports.h"

#include <algorithm>
#include <cmath>

#include "plugin/port_table.h"

namespace plugin {

// A new instance's ports stand at their defaults, which are the engine's own.
ControlPorts::ControlPorts() {
    for (int i = 0; i < audio::kParameterCount; ++i) {
        lastSeen[i] =
            audio::kParameterDefaults[audio::parameterIndex(kParameterPorts[i].parameter)];
    }
}

void ControlPorts::connect(std::uint32_t port, const float* data) {
    if (port == kSequencerRunPort) {
        sequencerRunPort = data;
    } else if (port == kPatternPort) {
        patternPort = data;
    } else if (port >= kFirstParameterPort && port < kSequencerRunPort) {
        parameterPorts[port - kFirstParameterPort] = data;
    }
}

void ControlPorts::apply(InstrumentCore& core) {
    for (int i = 0; i < audio::kParameterCount; ++i) {
        if (parameterPorts[i] == nullptr) continue;
        const float value = *parameterPorts[i];
        if (!std::isfinite(value)) continue;  // a host's glitch moves nothing
        if (value == lastSeen[i]) continue;
        lastSeen[i] = value;
        if (!adopting) core.moveParameter(i, value);
    }
    adopting = false;
    core.setSequencerRun(sequencerRunOn());
    core.setPatternMode(patternMode());
}

void ControlPorts::putInto(formats::PatchContents& contents) const {
    if (adopting) return;
    for (int i = 0; i < audio::kParameterCount; ++i) {
        if (parameterPorts[i] == nullptr) continue;
        const float value = *parameterPorts[i];
        if (!std::isfinite(value) || value == lastSeen[i]) continue;
        const int p = audio::parameterIndex(kParameterPorts[i].parameter);
        contents.parameters[p] = std::clamp(value, 0.0f, 1.0f);  // as the core moves it
        contents.hasParameter[p] = true;
    }
}

bool ControlPorts::sequencerRunOn() const {
    return sequencerRunPort != nullptr && *sequencerRunPort >= 0.5f;
}

PatternMode ControlPorts::patternMode() const {
    if (patternPort == nullptr) return PatternMode::FollowHost;
    const float value = *patternPort;
    if (value >= 0.5f && value < 1.5f) return PatternMode::FreeRun;
    if (value >= 1.5f && value < 2.5f) return PatternMode::Off;
    return PatternMode::FollowHost;  // also a host's NaN
}

}  // namespace plugin
