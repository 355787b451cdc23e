// The listed parameters from the parameter table, and their values as text. The named values
// come from the table's scale points, which the engine itself reports, so a name stands exactly
// where the engine stores that position.
#include "plugin/parameter_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plugin {

namespace {

// The index is the switch's value, so Off must stay at 0 and On at 1.
constexpr const char* kRunNames[] = {"Off", "On"};

// A control that sits in no section gives an empty string, so the result is never null.
const char* sectionName(ParameterAddress address) {
    const PanelSection* section = sectionOf(address);
    return section != nullptr ? section->name : "";
}

// The named values of every control, by its slot, made once: the selectors' come from an engine.
const std::vector<ScalePoint>& namedValues(ParameterAddress address) {
    // The first call builds the lists, with a temporary engine for each selector, so it allocates
    // and is slow. Later calls only read them, and the references handed out stay valid.
    static const std::vector<std::vector<ScalePoint>> all = [] {
        std::vector<std::vector<ScalePoint>> lists(kControlCount);
        for (const ParameterInfo& info : kSoundParameters)
            lists[std::size_t(ParameterAddress(info.parameter).slot())] = scalePoints(info);
        for (std::size_t k = 0; k < std::size(kRunNames); ++k)
            lists[std::size_t(ParameterAddress::runSwitch().slot())].push_back(
                {float(k), kRunNames[k]});
        for (std::size_t k = 0; k < std::size(kPatternModeNames); ++k)
            lists[std::size_t(ParameterAddress::patternMode().slot())].push_back(
                {float(k), kPatternModeNames[k]});
        return lists;
    }();
    // The address must be known: the slot of no control lies far beyond the table. Both callers
    // check this first.
    return all[static_cast<std::size_t>(address.slot())];
}

// Text that is too long is cut to size - 1 bytes, which still counts as success.
bool copyText(const std::string& from, char* text, std::size_t size) {
    if (text == nullptr || size == 0) return false;
    const std::size_t count = std::min(from.size(), size - 1);
    std::memcpy(text, from.data(), count);
    text[count] = '\0';
    return true;
}

}  // namespace

bool listedParameter(ParameterAddress address, ListedParameter& out) {
    if (const ParameterInfo* info = soundInfo(address)) {
        // Zero for anything but a selector, which then gets the range 0..1 without steps. The six
        // waveforms give 5, so their range is 0..5 in whole steps.
        const int last = lastPosition(info->parameter);
        const float engineDefault =
            audio::kParameterDefaults[audio::parameterIndex(info->parameter)];
        out = {address,
               info->name,
               sectionName(address),
               0.0,
               last > 0 ? double(last) : 1.0,
               listedValue(info->parameter, engineDefault),
               last > 0};
    } else if (address.isRunSwitch()) {
        out = {address, kSequencerRunName, sectionName(address), 0.0, 1.0, 0.0, true};
    } else if (address.isPatternMode()) {
        out = {address,
               kPatternName,
               sectionName(address),
               0.0,
               double(std::size(kPatternModeNames) - 1),
               double(PatternMode::FollowHost),
               true};
    } else {
        return false;
    }
    return true;
}

bool boundedValue(const ListedParameter& parameter, double value, double& out) {
    // Infinities and NaN are refused before the clamp, and out keeps its old value.
    if (!std::isfinite(value)) return false;
    out = std::clamp(value, parameter.minimum, parameter.maximum);
    if (parameter.stepped) out = std::round(out);
    return true;
}

bool valueText(const ListedParameter& parameter, double value, char* text, std::size_t size) {
    const ParameterAddress address = parameter.address;
    // A value that is no number gives empty text, yet the result is still true if the buffer has
    // room for the terminating zero.
    if (!address.known() || !boundedValue(parameter, value, value)) return copyText("", text, size);
    const std::vector<ScalePoint>& named = namedValues(address);
    const ParameterInfo* sound = soundInfo(address);
    // The run switch and the pattern's mode have no table entry, but they too stand only on named
    // positions.
    const bool selector = sound == nullptr || sound->kind == ControlKind::Selector;
    // A selector's value is its position; its scale points stand where the engine stores them.
    if (sound != nullptr && selector) value = engineValue(sound->parameter, value);
    const ScalePoint* nearest = nullptr;
    // For a waveform listed as 2, the value compared here is 2 / 5 = 0.4. On a tie the earlier
    // point stays.
    for (const ScalePoint& point : named) {
        if (nearest == nullptr ||
            std::fabs(point.value - value) < std::fabs(nearest->value - value)) {
            nearest = &point;
        }
    }
    // A selector always stands on one of its positions; a tuning only names its exact steps.
    if (nearest != nullptr && (selector || float(value) == nearest->value))
        return copyText(nearest->label, text, size);
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", value);
    return copyText(number, text, size);
}

bool textValue(const ListedParameter& parameter, const char* text, double& value) {
    const ParameterAddress address = parameter.address;
    if (!address.known() || text == nullptr) return false;
    // Names are tried before numbers and must match exactly, including case. A label such as "+2
    // st" would fail as a number because of its suffix.
    for (const ScalePoint& point : namedValues(address)) {
        if (point.label == text) {
            // A selector's point holds the engine's value, so it is turned back into a position:
            // 0.4 of the six waveforms becomes 2.
            value =
                address.isSound() ? listedValue(address.sound(), point.value) : double(point.value);
            return true;
        }
    }
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // Nothing numeric was read, as with empty text or an unknown name.
    if (end == text) return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0') return false;
    // The number is taken as a listed value, so "9" for a waveform is clamped to 5. This also
    // refuses "inf" and "nan", which strtod accepts.
    return boundedValue(parameter, number, value);
}

}  // namespace plugin
