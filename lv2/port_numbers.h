// The plugin's ports in index order, as its description numbers them and hosts keep them (in
// their projects, their automation, the UI's port writes): the event input, the two audio
// outputs, a control port for each of the instrument's controls in the order of the panel
// (plugin::kPanelOrder: the 38 sound parameters, the run switch, the pattern's mode) and the
// notification output. The one place where an LV2 port number and a control's address meet.
#pragma once

#include <cstdint>

#include "plugin/parameter_table.h"

namespace lv2 {

inline constexpr std::uint32_t kEventsPort = 0;
inline constexpr std::uint32_t kLeftOutPort = 1;
inline constexpr std::uint32_t kRightOutPort = 2;
inline constexpr std::uint32_t kFirstControlPort = 3;
inline constexpr std::uint32_t kNotifyPort = kFirstControlPort + plugin::kControlCount;
inline constexpr std::uint32_t kPortCount = kNotifyPort + 1;
// The event port's buffer in bytes, at least, as the description asks of every host: the plugin
// reads no further into it unless the host announces a size of its own.
inline constexpr std::uint32_t kEventsMinimumSize = 32768;
// The notification output: its buffer in bytes, at least, as the description asks of hosts.
inline constexpr const char* kNotifySymbol = "notify";
inline constexpr std::uint32_t kNotifyMinimumSize = 8192;

// The control port of a control (which must be one).
constexpr std::uint32_t portOf(plugin::ParameterAddress address) {
    return kFirstControlPort + std::uint32_t(plugin::panelPosition(address));
}

// The control a port carries; no control for the other ports and for numbers beyond them.
constexpr plugin::ParameterAddress addressOfPort(std::uint32_t port) {
    if (port < kFirstControlPort || port >= kNotifyPort) return {};
    return plugin::kPanelOrder[port - kFirstControlPort];
}

inline constexpr std::uint32_t kSequencerRunPort = portOf(plugin::ParameterAddress::runSwitch());
inline constexpr std::uint32_t kPatternPort = portOf(plugin::ParameterAddress::patternMode());

// The numbers every saved project and host knows.
static_assert(portOf(audio::VaParameter::Lfo1Amount) == 3 &&
                  portOf(audio::VaParameter::FilterCutoff) == 23 &&
                  portOf(audio::VaParameter::DelayStereo) == 40 && kSequencerRunPort == 41 &&
                  kPatternPort == 42 && kNotifyPort == 43,
              "the ports keep their numbers");

}  // namespace lv2
