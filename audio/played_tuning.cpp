// The tuning the keys play: the performance's own, or for as long as it is followed, the one an
// outside master sets. Only copies: the keys were worked out before they came here.
#include "audio/virtual_analog_synth.h"

namespace audio {

void VirtualAnalogSynth::setTuning(const Tuning& tuning) {
    copyTuning(tuning, ownTuning);
}

void VirtualAnalogSynth::followOutsideTuning(const KeyPitches& keys) {
    outsideKeys = keys;
    outsideTuning = true;
}

void VirtualAnalogSynth::stopOutsideTuning() {
    outsideTuning = false;
}

}  // namespace audio
