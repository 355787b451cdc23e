// The controls as a host sets them, for every plugin format that lists them: each value the host
// last gave or was told of, so that a value that repeats it moves nothing (as an LV2 control port
// that stands still), and the core moved by the ones that change. Values are the listed ones (a
// selector's position), the core's the engine's (parameter_list.h).
#pragma once

#include <cstddef>

#include "plugin/edits_played.h"
#include "plugin/instrument_core.h"
#include "plugin/parameter_list.h"

namespace plugin {

// A host's note velocity 0..1 as the engine's 1..127; a note on at 0 is the softest note rather
// than a note off. 0 (no note) for what is no number.
int hostVelocity(double velocity);

// The control's listed value as the core last published it; false for no control. Any thread.
bool currentValue(const InstrumentCore& core, ParameterAddress address, double& value);

class HostParameters {
public:
    HostParameters();  // every control at its default

    // Real-time. The host's listed value for the control, bounded into its range; the core moves
    // when it differs from the last one. False for no control or no number.
    bool set(InstrumentCore& core, ParameterAddress address, double value);
    // A sound parameter (which it must be) as the host knows it, in the engine's terms, to
    // compare with the core's own value; and telling the host the core's own value. Real-time.
    float knownByEngine(audio::VaParameter parameter) const {
        return engineValues[static_cast<std::size_t>(parameter)];
    }
    void tellOwn(audio::VaParameter parameter, float engine) {
        engineValues[static_cast<std::size_t>(parameter)] = engine;
        values[ParameterAddress(parameter).slot()] =
            static_cast<float>(listedValue(parameter, engine));
    }
    // After a load: the host learns every value the core now holds.
    void learnAll(const InstrumentCore& core);

    // The editor's change of a sound parameter to this listed value, which set() then confirms
    // as played when it takes that value (edits_played.h). Any one thread.
    void expect(ParameterAddress address, std::uint32_t change, double value);
    // Real-time, after the block's values were published.
    void publishPlayed() { edits.publish(); }
    const EditsPlayed& editsPlayed() const { return edits; }

private:
    EditsPlayed edits;
    float values[kControlCount];                 // as listed, by slot
    float engineValues[audio::kParameterCount];  // the sound parameters', in the engine's terms
};

}  // namespace plugin
