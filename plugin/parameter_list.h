// The controls as plugin formats that list parameters (rather than having ports) describe them to
// their host: the 38 sound parameters in the order of the panel, the sequencer's run switch and
// the pattern's mode, with the names, ranges, defaults and steps of the LV2 ports. A selector
// (waveform, LFO shape or destination, noise type), an enumeration of the engine's positions on
// its LV2 port, is listed by its positions, 0 up, stepped: position k is the engine's value
// k / (positions - 1), so a format whose values run 0..1 over the range sends the engine's own.
// A listed value is the host's plain value in that range; each format keeps its own ids.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "plugin/parameter_table.h"

namespace plugin {

struct ListedParameter {
    ParameterAddress address;
    const char* name;
    const char* section;  // the panel's section, as the LV2 port groups name them
    double minimum;
    double maximum;
    double defaultValue;
    bool stepped;  // whole numbers only
};

// The description of a control; false for no control.
bool listedParameter(ParameterAddress address, ListedParameter& out);
// A host's value for the parameter, or nothing for one that is no number: clamped into the
// range, a stepped one rounded to its nearest whole step.
bool boundedValue(const ListedParameter& parameter, double value, double& out);

// A selector's last position; 0 for any other kind.
constexpr int lastPosition(audio::VaParameter parameter) {
    const ParameterInfo* info = soundInfo(parameter);
    return info != nullptr && info->kind == ControlKind::Selector
               ? int(info->positionNames.size()) - 1
               : 0;
}

// A sound parameter's engine value (normalised) for the listed value (a bounded one), and the
// listed value of an engine's value. The same number but for a selector, whose listed value is
// its position. Real-time.
inline float engineValue(audio::VaParameter parameter, double listed) {
    const int last = lastPosition(parameter);
    return last > 0 ? float(listed) / float(last) : float(listed);
}

inline double listedValue(audio::VaParameter parameter, float engine) {
    const int last = lastPosition(parameter);
    return last > 0 ? double(std::lround(engine * float(last))) : double(engine);
}

// The value as a musician reads it: a selector's or the pattern's position name, a tuning's
// semitone step where it stands on one, else the number. Writes at most `size` bytes with the
// terminating zero; false when size is 0.
bool valueText(const ListedParameter& parameter, double value, char* text, std::size_t size);
// Reads what valueText writes, and plain numbers; false for anything else.
bool textValue(const ListedParameter& parameter, const char* text, double& value);

}  // namespace plugin
