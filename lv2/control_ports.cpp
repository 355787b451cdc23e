// Control ports compared with the values last seen: only a change turns a knob.
#include "lv2/control_ports.h"

#include <algorithm>
#include <cmath>

#include "plugin/port_table.h"

namespace plugin {

// A new instance's ports stand at their defaults, which are the engine's own.
ControlPorts::ControlPorts() {
    for (int i = 0; i < audio::kParameterCount; ++i) {
        lastSeen[i].store(
            audio::kParameterDefaults[audio::parameterIndex(kParameterPorts[i].parameter)],
            std::memory_order_relaxed);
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
    const bool adopt = adopting.load(std::memory_order_relaxed);
    for (int i = 0; i < audio::kParameterCount; ++i) {
        if (parameterPorts[i] == nullptr) continue;
        const float value = *parameterPorts[i];
        if (!std::isfinite(value)) continue;  // a host's glitch moves nothing
        if (value == lastSeen[i].load(std::memory_order_relaxed)) continue;
        lastSeen[i].store(value, std::memory_order_relaxed);
        if (!adopt) core.moveParameter(i, value);
    }
    adopting.store(false, std::memory_order_relaxed);
    core.setSequencerRun(sequencerRunOn());
    core.setPatternMode(patternMode());
}

void ControlPorts::putInto(formats::PatchContents& contents) const {
    if (adopting.load(std::memory_order_relaxed)) return;
    for (int i = 0; i < audio::kParameterCount; ++i) {
        if (parameterPorts[i] == nullptr) continue;
        const float value = *parameterPorts[i];
        if (!std::isfinite(value) || value == lastSeen[i].load(std::memory_order_relaxed)) continue;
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
