// Control ports compared with the values last seen: only a change turns a knob.
#include "lv2/control_ports.h"

#include <algorithm>
#include <cmath>

#include "plugin/parameter_table.h"

namespace lv2 {

// A new instance's ports stand at their defaults, which are the engine's own.
ControlPorts::ControlPorts() {
    for (int p = 0; p < audio::kParameterCount; ++p)
        lastSeen[p] = audio::kParameterDefaults[p];
}

void ControlPorts::connect(plugin::ParameterAddress address, const float* data) {
    if (address.isSound()) {
        parameterPorts[audio::parameterIndex(address.sound())] = data;
    } else if (address.isRunSwitch()) {
        sequencerRunPort = data;
    } else if (address.isPatternMode()) {
        patternPort = data;
    }
}

// Each parameter moves on its own: the order they are taken in changes nothing.
void ControlPorts::apply(plugin::InstrumentCore& core) {
    for (int p = 0; p < audio::kParameterCount; ++p) {
        if (parameterPorts[p] == nullptr) continue;
        const float value = *parameterPorts[p];
        if (!std::isfinite(value)) continue;  // a host's glitch moves nothing
        if (value == lastSeen[p]) continue;
        lastSeen[p] = value;
        if (adopting) continue;
        const auto parameter = static_cast<audio::VaParameter>(p);
        core.moveParameter(parameter, value);
        edits.took(parameter, value);
    }
    adopting = false;
    core.setSequencerRun(sequencerRunOn());
    core.setPatternMode(patternMode());
}

void ControlPorts::putInto(formats::PatchContents& contents) const {
    if (adopting) return;
    for (int p = 0; p < audio::kParameterCount; ++p) {
        if (parameterPorts[p] == nullptr) continue;
        const float value = *parameterPorts[p];
        if (!std::isfinite(value) || value == lastSeen[p]) continue;
        contents.parameters[p] = std::clamp(value, 0.0f, 1.0f);  // as the core moves it
        contents.hasParameter[p] = true;
    }
}

void ControlPorts::expect(audio::VaParameter parameter, std::uint32_t change, float value) {
    const int p = audio::parameterIndex(parameter);
    if (p < 0) return;
    edits.expect(parameter, change, value);
    if (lastSeen[p] == value) edits.took(parameter, value);
}

bool ControlPorts::sequencerRunOn() const {
    return sequencerRunPort != nullptr && *sequencerRunPort >= 0.5f;
}

plugin::PatternMode ControlPorts::patternMode() const {
    if (patternPort == nullptr) return plugin::PatternMode::FollowHost;
    const float value = *patternPort;
    if (value >= 0.5f && value < 1.5f) return plugin::PatternMode::FreeRun;
    if (value >= 1.5f && value < 2.5f) return plugin::PatternMode::Off;
    return plugin::PatternMode::FollowHost;  // also a host's NaN
}

}  // namespace lv2
