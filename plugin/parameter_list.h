// The parameters a host automates, for plugin formats that list them (rather than having ports):
// the 38 engine parameters in the order of the panel, the sequencer's run switch and the pattern's
// mode, with the names, ranges, defaults and steps of the LV2 ports. Each has as its stable id
// the number of its LV2 port, so both formats name a parameter by the same number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/port_table.h"

namespace plugin {

inline constexpr int kListedParameterCount = audio::kParameterCount + 2;

enum class ListedKind {
    Engine,        // entry `table` of kParameterPorts
    SequencerRun,  // 0 or 1
    Pattern,       // a PatternMode, 0..2
};

struct ListedParameter {
    std::uint32_t id;
    ListedKind kind;
    int table;  // the entry of kParameterPorts, for an engine parameter; else -1
    const char* name;
    const char* section;  // the panel's section, as the LV2 port groups name them
    double minimum;
    double maximum;
    double defaultValue;
    bool stepped;  // whole numbers only
};

// Entry 0..kListedParameterCount-1; anything else gives false.
bool listedParameter(int index, ListedParameter& out);
// The entry with this id, or -1.
int listedIndexOf(std::uint32_t id);
// A host's value for the parameter, or nothing for one that is no number: clamped into the
// range, a stepped one rounded to its nearest whole step.
bool boundedValue(const ListedParameter& parameter, double value, double& out);

// The value as a musician reads it: a selector's or the pattern's position name, a tuning's
// semitone step where it stands on one, else the number. Writes at most `size` bytes with the
// terminating zero; false when size is 0.
bool valueText(const ListedParameter& parameter, double value, char* text, std::size_t size);
// Reads what valueText writes, and plain numbers; false for anything else.
bool textValue(const ListedParameter& parameter, const char* text, double& value);

}  // namespace plugin
