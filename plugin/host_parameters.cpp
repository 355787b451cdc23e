// Host values moving the core, and the core's values as a host reads them.
#include "plugin/host_parameters.h"

#include <algorithm>
#include <cmath>

namespace plugin {

namespace {

// The listed value of a control as the core holds it, as a float.
float coreValue(const InstrumentCore& core, ParameterAddress address) {
    if (address.isSound())
        return float(listedValue(address.sound(), core.publishedValue(address.sound())));
    if (address.isRunSwitch()) return core.sequencerRunOn() ? 1.0f : 0.0f;
    return static_cast<float>(core.patternMode());
}

}  // namespace

int hostVelocity(double velocity) {
    // Neither NaN nor an infinity reaches lround; the core's noteOn ignores the 0 returned here.
    if (!std::isfinite(velocity)) return 0;
    // 0.5 gives 63.5, rounded to 64; 0.001 gives 0.127, rounded to 0 and raised to 1.
    return static_cast<int>(std::clamp(std::lround(velocity * 127.0), 1L, 127L));
}

bool currentValue(const InstrumentCore& core, ParameterAddress address, double& value) {
    if (!address.known()) return false;
    value = coreValue(core, address);
    return true;
}

HostParameters::HostParameters() {
    for (const ParameterAddress address : kPanelOrder) {
        ListedParameter listed;
        listedParameter(address, listed);
        values[address.slot()] = static_cast<float>(listed.defaultValue);
        // Written here by slot but read by parameter number in knownByEngine(), so a sound
        // parameter's slot must equal its number.
        if (address.isSound())
            engineValues[address.slot()] = engineValue(address.sound(), listed.defaultValue);
    }
}

bool HostParameters::set(InstrumentCore& core, ParameterAddress address, double value) {
    ListedParameter listed;
    double bounded = 0.0;
    if (!listedParameter(address, listed) || !boundedValue(listed, value, bounded)) return false;
    const auto moved = static_cast<float>(bounded);
    // Comes before the test for a repeat: an editor's change to the value already known moves
    // nothing, yet must still count as played.
    if (address.isSound()) edits.took(address.sound(), moved);
    float& known = values[address.slot()];
    // Passing a repeat on would extend the parameter's touch in the core, and record another move
    // while the pattern records.
    if (moved == known) return true;  // a control that stands still turns nothing
    known = moved;
    if (address.isSound()) {
        const audio::VaParameter parameter = address.sound();
        engineValues[address.slot()] = engineValue(parameter, moved);
        core.moveParameter(parameter, engineValues[address.slot()]);
    } else if (address.isRunSwitch()) {
        core.setSequencerRun(moved >= 0.5f);
    } else {
        core.setPatternMode(static_cast<PatternMode>(static_cast<int>(moved)));
    }
    return true;
}

void HostParameters::expect(ParameterAddress address, std::uint32_t change, double value) {
    ListedParameter listed;
    double bounded = 0.0;
    if (!address.isSound() || !listedParameter(address, listed) ||
        !boundedValue(listed, value, bounded))
        return;
    // Bounded and narrowed to float exactly as in set(), because took() compares with plain
    // equality: an unbounded value, or one rounded otherwise, would never match.
    edits.expect(address.sound(), change, static_cast<float>(bounded));
}

void HostParameters::learnAll(const InstrumentCore& core) {
    for (const ParameterAddress address : kPanelOrder) {
        if (address.isSound()) {
            // Updates both arrays, so a host that sends the loaded value back turns nothing.
            tellOwn(address.sound(), core.ownValue(address.sound()));
        } else {
            values[address.slot()] = coreValue(core, address);
        }
    }
}

}  // namespace plugin
