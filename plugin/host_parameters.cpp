// Host values moving the core, and the core's values as a host reads them.
#include "plugin/host_parameters.h"

#include <algorithm>
#include <cmath>

namespace plugin {

namespace {

// The value of an entry as the core holds it, as a float.
float coreValue(const InstrumentCore& core, const ListedParameter& listed) {
    switch (listed.kind) {
        case ListedKind::Engine:
            return float(listedValue(listed.table, core.publishedValue(listed.table)));
        case ListedKind::SequencerRun:
            return core.sequencerRunOn() ? 1.0f : 0.0f;
        case ListedKind::Pattern:
            return static_cast<float>(core.patternMode());
    }
    return 0.0f;
}

}  // namespace

int hostVelocity(double velocity) {
    if (!std::isfinite(velocity)) return 0;
    return static_cast<int>(std::clamp(std::lround(velocity * 127.0), 1L, 127L));
}

bool currentValue(const InstrumentCore& core, std::uint32_t id, double& value) {
    ListedParameter listed;
    if (!listedParameter(listedIndexOf(id), listed)) return false;
    value = coreValue(core, listed);
    return true;
}

HostParameters::HostParameters() {
    for (int i = 0; i < kListedParameterCount; ++i) {
        ListedParameter listed;
        listedParameter(i, listed);
        values[i] = static_cast<float>(listed.defaultValue);
        if (listed.kind == ListedKind::Engine)
            engineValues[i] = engineValue(listed.table, listed.defaultValue);
    }
}

bool HostParameters::set(InstrumentCore& core, std::uint32_t id, double value) {
    const int index = listedIndexOf(id);
    ListedParameter listed;
    double bounded = 0.0;
    if (!listedParameter(index, listed) || !boundedValue(listed, value, bounded)) return false;
    const auto moved = static_cast<float>(bounded);
    if (moved == values[index]) return true;  // a control that stands still turns nothing
    values[index] = moved;
    switch (listed.kind) {
        case ListedKind::Engine:
            engineValues[index] = engineValue(listed.table, moved);
            core.moveParameter(listed.table, engineValues[index]);
            break;
        case ListedKind::SequencerRun:
            core.setSequencerRun(moved >= 0.5f);
            break;
        case ListedKind::Pattern:
            core.setPatternMode(static_cast<PatternMode>(static_cast<int>(moved)));
            break;
    }
    return true;
}

void HostParameters::learnAll(const InstrumentCore& core) {
    for (int i = 0; i < kListedParameterCount; ++i) {
        ListedParameter listed;
        listedParameter(i, listed);
        if (listed.kind == ListedKind::Engine) {
            tellOwn(i, core.ownValue(listed.table));
        } else {
            values[i] = coreValue(core, listed);
        }
    }
}

}  // namespace plugin
