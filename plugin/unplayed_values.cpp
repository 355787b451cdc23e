// The waiting values, laid over a save in the engine's terms.
#include "plugin/unplayed_values.h"

#include <algorithm>

namespace plugin {

void UnplayedValues::set(int index, double value) {
    if (index < 0 || index >= kListedParameterCount) return;
    values[index] = value;
    waiting[index].store(true, std::memory_order_relaxed);
}

void UnplayedValues::clear() {
    for (std::atomic<bool>& entry : waiting)
        entry.store(false, std::memory_order_relaxed);
}

void UnplayedValues::putInto(formats::PatchContents& contents, HostSettings& settings) const {
    for (int i = 0; i < kListedParameterCount; ++i) {
        ListedParameter listed;
        if (!waiting[i].load(std::memory_order_relaxed) || !listedParameter(i, listed)) continue;
        switch (listed.kind) {
            case ListedKind::Engine: {
                const int p = audio::parameterIndex(kParameterPorts[listed.table].parameter);
                contents.parameters[p] = engineValue(listed.table, values[i]);
                contents.hasParameter[p] = true;
                break;
            }
            case ListedKind::SequencerRun:
                settings.run = values[i] >= 0.5;
                break;
            case ListedKind::Pattern:
                settings.pattern = static_cast<PatternMode>(
                    std::clamp(static_cast<int>(values[i]), 0, int(PatternMode::Off)));
                break;
        }
    }
}

}  // namespace plugin
