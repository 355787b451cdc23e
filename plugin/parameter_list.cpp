// The listed parameters from the port table, and their values as text. The named values come from
// the port table's scale points, which the engine itself reports, so a name stands exactly where
// the engine stores that position.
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

constexpr const char* kRunNames[] = {"Off", "On"};

const char* sectionOf(std::uint32_t port) {
    const PortGroup* group = portGroup(port);
    return group != nullptr ? group->name : "";
}

// The named values of every entry, made once: the selectors' come from an engine.
const std::vector<ScalePoint>& namedValues(int index) {
    static const std::vector<std::vector<ScalePoint>> all = [] {
        std::vector<std::vector<ScalePoint>> lists(kListedParameterCount);
        for (int i = 0; i < audio::kParameterCount; ++i)
            lists[i] = scalePoints(kParameterPorts[i]);
        for (std::size_t k = 0; k < std::size(kRunNames); ++k)
            lists[audio::kParameterCount].push_back({float(k), kRunNames[k]});
        for (std::size_t k = 0; k < std::size(kPatternModeNames); ++k)
            lists[audio::kParameterCount + 1].push_back({float(k), kPatternModeNames[k]});
        return lists;
    }();
    return all[static_cast<std::size_t>(index)];
}

int entryOf(const ListedParameter& parameter) {
    return listedIndexOf(parameter.id);
}

bool copyText(const std::string& from, char* text, std::size_t size) {
    if (text == nullptr || size == 0) return false;
    const std::size_t count = std::min(from.size(), size - 1);
    std::memcpy(text, from.data(), count);
    text[count] = '\0';
    return true;
}

}  // namespace

bool listedParameter(int index, ListedParameter& out) {
    if (index < 0 || index >= kListedParameterCount) return false;
    if (index < audio::kParameterCount) {
        const ParameterPort& port = kParameterPorts[index];
        const std::uint32_t id = kFirstParameterPort + static_cast<std::uint32_t>(index);
        const int last = lastPosition(index);
        const float engineDefault =
            audio::kParameterDefaults[audio::parameterIndex(port.parameter)];
        out = {id,
               ListedKind::Engine,
               index,
               port.name,
               sectionOf(id),
               0.0,
               last > 0 ? double(last) : 1.0,
               listedValue(index, engineDefault),
               last > 0};
    } else if (index == audio::kParameterCount) {
        out = {kSequencerRunPort,
               ListedKind::SequencerRun,
               -1,
               kSequencerRunName,
               sectionOf(kSequencerRunPort),
               0.0,
               1.0,
               0.0,
               true};
    } else {
        out = {kPatternPort,
               ListedKind::Pattern,
               -1,
               kPatternName,
               sectionOf(kPatternPort),
               0.0,
               double(std::size(kPatternModeNames) - 1),
               double(PatternMode::FollowHost),
               true};
    }
    return true;
}

int listedIndexOf(std::uint32_t id) {
    if (id >= kFirstParameterPort && id <= kPatternPort)
        return static_cast<int>(id - kFirstParameterPort);
    return -1;
}

bool boundedValue(const ListedParameter& parameter, double value, double& out) {
    if (!std::isfinite(value)) return false;
    out = std::clamp(value, parameter.minimum, parameter.maximum);
    if (parameter.stepped) out = std::round(out);
    return true;
}

bool valueText(const ListedParameter& parameter, double value, char* text, std::size_t size) {
    const int entry = entryOf(parameter);
    if (entry < 0 || !boundedValue(parameter, value, value)) return copyText("", text, size);
    const std::vector<ScalePoint>& named = namedValues(entry);
    const bool selector = parameter.kind != ListedKind::Engine ||
                          kParameterPorts[entry].kind == ControlKind::Selector;
    // A selector's value is its position; its scale points stand where the engine stores them.
    if (parameter.kind == ListedKind::Engine && selector) value = engineValue(entry, value);
    const ScalePoint* nearest = nullptr;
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
    const int entry = entryOf(parameter);
    if (entry < 0 || text == nullptr) return false;
    for (const ScalePoint& point : namedValues(entry)) {
        if (point.label == text) {
            value = parameter.kind == ListedKind::Engine ? listedValue(entry, point.value)
                                                         : double(point.value);
            return true;
        }
    }
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text) return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0') return false;
    return boundedValue(parameter, number, value);
}

}  // namespace plugin
