// The waiting values, laid over a save in the engine's terms.
#include "plugin/unplayed_values.h"

#include <algorithm>

namespace plugin {

void UnplayedValues::set(ParameterAddress address, double value) {
    if (!address.known()) return;
    // Only the flag crosses threads; the value is written and read on the host's thread alone, so
    // relaxed order is enough.
    values[address.slot()] = value;
    waiting[address.slot()].store(true, std::memory_order_relaxed);
}

void UnplayedValues::clear() {
    for (std::atomic<bool>& entry : waiting)
        entry.store(false, std::memory_order_relaxed);
}

void UnplayedValues::putInto(formats::PatchContents& contents, HostSettings& settings) const {
    for (const ParameterAddress address : kPanelOrder) {
        const int slot = address.slot();
        // An entry already played or cleared leaves what the caller put in the save.
        if (!waiting[slot].load(std::memory_order_relaxed)) continue;
        if (address.isSound()) {
            const int p = audio::parameterIndex(address.sound());
            contents.parameters[p] = engineValue(address.sound(), values[slot]);
            contents.hasParameter[p] = true;
        } else if (address.isRunSwitch()) {
            // From 0.5 up counts as on, so 0.49 is still off.
            settings.run = values[slot] >= 0.5;
        } else {
            // Whatever is neither a sound nor the run switch is taken as the pattern's mode; the
            // cast drops the fraction (1.9 becomes 1) before the clamp bounds it to 0 through Off.
            settings.pattern = static_cast<PatternMode>(
                std::clamp(static_cast<int>(values[slot]), 0, int(PatternMode::Off)));
        }
    }
}

}  // namespace plugin
