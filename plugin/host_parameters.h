// The listed parameters as a host sets them, for every plugin format that lists them: each value
// the host last gave or was told of, so that a value that repeats it moves nothing (as an LV2
// control port that stands still), and the core moved by the ones that change. Values are the
// listed ones (a selector's position), the core's the engine's (parameter_list.h).
#pragma once

#include <cstdint>

#include "plugin/instrument_core.h"
#include "plugin/parameter_list.h"

namespace plugin {

// A host's note velocity 0..1 as the engine's 1..127; a note on at 0 is the softest note rather
// than a note off. 0 (no note) for what is no number.
int hostVelocity(double velocity);

// The parameter's value as the core last published it; false for an id that is not listed. Any
// thread.
bool currentValue(const InstrumentCore& core, std::uint32_t id, double& value);

class HostParameters {
public:
    HostParameters();  // every parameter at its default

    // Real-time. The host's plain value for the parameter with this id, bounded into its range;
    // the core moves when it differs from the last one. False for an unknown id or no number.
    bool set(InstrumentCore& core, std::uint32_t id, double value);
    // Engine parameter `index` (entry `index` of kParameterPorts) as the host knows it, in the
    // engine's terms, to compare with the core's own value; and telling the host the core's own
    // value. Real-time.
    float knownByEngine(int index) const { return engineValues[index]; }
    void tellOwn(int index, float engine) {
        engineValues[index] = engine;
        values[index] = static_cast<float>(listedValue(index, engine));
    }
    // After a load: the host learns every value the core now holds.
    void learnAll(const InstrumentCore& core);

private:
    float values[kListedParameterCount];         // as listed
    float engineValues[audio::kParameterCount];  // the engine parameters', in the engine's terms
};

}  // namespace plugin
