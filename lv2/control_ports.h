// The parameter ports, the sequencer's run switch and the pattern's mode as the host moves them. A
// port counts as a turned knob only when its value differs from the last one seen, so a port that
// stands still never overrides the sequencer's locks and motion, nor what MIDI controllers or a
// restored performance set. A port moved since the last block is what a save made while no block
// runs holds of it: the next block will play it.
#pragma once

#include <cstdint>

#include "audio/va_parameter.h"
#include "formats/patch_file.h"
#include "plugin/edits_played.h"
#include "plugin/instrument_core.h"
#include "plugin/parameter_address.h"
#include "plugin/pattern_mode.h"

namespace lv2 {

class ControlPorts {
public:
    ControlPorts();

    // The port of a control; no control is ignored.
    void connect(plugin::ParameterAddress address, const float* data);
    // After a restore the host sets the ports it saved with that state: the first values seen
    // then are taken as where the knobs stand, not as movements.
    void adoptNextValues() { adopting = true; }
    // Moves the instrument's parameters whose ports moved since the last call, and sets its run
    // switch and pattern mode as their ports stand. Real-time.
    void apply(plugin::InstrumentCore& core);
    // Into a save while no block runs (the host writes the ports before each block): the value
    // of each port moved since the last call of apply, over what the core published; none while
    // the next values are adopted, which move nothing.
    void putInto(formats::PatchContents& contents) const;
    bool sequencerRunOn() const;
    // Follow Host while the port is absent or out of its range.
    plugin::PatternMode patternMode() const;

    // The editor let go of a knob whose last change gave its port this value: played once the
    // port holds it, a port already holding it at once (plugin/edits_played.h). Real-time.
    void expect(audio::VaParameter parameter, std::uint32_t change, float value);
    // Real-time, after the block's values were published: true when a change newly counts as
    // played.
    bool publishPlayed() { return edits.publish(); }
    const plugin::EditsPlayed& editsPlayed() const { return edits; }

private:
    const float* parameterPorts[audio::kParameterCount] = {};  // by parameter id
    const float* sequencerRunPort = nullptr;
    const float* patternPort = nullptr;
    // Written by `run`; a save reads them only while no block runs.
    float lastSeen[audio::kParameterCount];  // by parameter id
    bool adopting = false;
    plugin::EditsPlayed edits;
};

}  // namespace lv2
