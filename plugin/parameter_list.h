// The parameters a host automates, for plugin formats that list them (rather than having ports):
// the 38 engine parameters in the order of the panel, the sequencer's run switch and the pattern's
// mode, with the names, ranges, defaults and steps of the LV2 ports. Each has as its stable id
// the number of its LV2 port, so both formats name a parameter by the same number. A selector
// (waveform, LFO shape or destination, noise type), an enumeration of the engine's positions on
// its LV2 port, is listed by its positions, 0 up, stepped: position k is the engine's value
// k / (positions - 1), so a format whose values run 0..1 over the range sends the engine's own.
#pragma once

#include <cmath>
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

// A selector's last position, for entry `table` of kParameterPorts; 0 for any other kind.
constexpr int lastPosition(int table) {
    const ParameterPort& port = kParameterPorts[table];
    return port.kind == ControlKind::Selector ? int(port.positionNames.size()) - 1 : 0;
}

// Entry `table` of kParameterPorts: the engine's normalised value for the listed value (a
// bounded one), and the listed value of an engine's value. The same number but for a selector,
// whose listed value is its position. Real-time.
inline float engineValue(int table, double listed) {
    const int last = lastPosition(table);
    return last > 0 ? float(listed) / float(last) : float(listed);
}

inline double listedValue(int table, float engine) {
    const int last = lastPosition(table);
    return last > 0 ? double(std::lround(engine * float(last))) : double(engine);
}

// The value as a musician reads it: a selector's or the pattern's position name, a tuning's
// semitone step where it stands on one, else the number. Writes at most `size` bytes with the
// terminating zero; false when size is 0.
bool valueText(const ListedParameter& parameter, double value, char* text, std::size_t size);
// Reads what valueText writes, and plain numbers; false for anything else.
bool textValue(const ListedParameter& parameter, const char* text, double& value);

}  // namespace plugin
