// The VST3 parameter ids of the instrument's controls, and the order the plugin lists them in: the
// one place where a VST3 id and a control's address meet. A control's id is the number its LV2
// port has, as the first VST3 release numbered them; hosts keep automation and projects under
// these ids, so they never change.
#pragma once

#include <travesty/base.h>

#include <cstdint>

#include "plugin/parameter_table.h"

namespace vst3 {

inline constexpr v3_param_id kFirstParameterId = 3;

// The id of a control (which must be one).
constexpr v3_param_id idOf(plugin::ParameterAddress address) {
    return kFirstParameterId + v3_param_id(plugin::panelPosition(address));
}

// The control of an id; no control for an id that is none of ours.
constexpr plugin::ParameterAddress addressOf(v3_param_id id) {
    if (id < kFirstParameterId || id >= kFirstParameterId + plugin::kControlCount) return {};
    return plugin::kPanelOrder[id - kFirstParameterId];
}

// How many parameters the plugin lists, and the one at each place of its list: the panel's
// order; no control past its end.
inline constexpr std::uint32_t kListedCount = plugin::kControlCount;
constexpr plugin::ParameterAddress listedAt(std::uint32_t index) {
    return index < kListedCount ? plugin::kPanelOrder[index] : plugin::ParameterAddress();
}

// The ids every saved project and host knows.
static_assert(idOf(audio::VaParameter::Lfo1Amount) == 3 &&
                  idOf(audio::VaParameter::FilterCutoff) == 23 &&
                  idOf(audio::VaParameter::DelayStereo) == 40 &&
                  idOf(plugin::ParameterAddress::runSwitch()) == 41 &&
                  idOf(plugin::ParameterAddress::patternMode()) == 42,
              "the parameters keep their ids");

}  // namespace vst3
