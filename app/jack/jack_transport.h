// The JACK transport and the pattern: while the transport rolls, the sequencer follows its tempo
// and position as the plugin follows a host; the cycle it stops, the pattern stops too and the
// performance's own tempo returns; while it stands, RUN on the panel runs the pattern as before.
#pragma once

#include <jack/transport.h>

#include "audio/transport_follower.h"
#include "audio/virtual_analog_synth.h"

namespace app {

// What one transport query says, in the follower's terms: the frame always; bar, beat, tempo and
// metre when the server (or a timebase client) gives bar and beat; speed 1 rolling, else 0. Bars
// and beats count from 0 here, from 1 in JACK.
audio::TransportReport jackTransportReport(jack_transport_state_t state,
                                           const jack_position_t& position);

class JackTransportLead {
public:
    explicit JackTransportLead(double sampleRate);

    // Process thread, at the start of a cycle, owning the engine: what the transport says
    // now. Starts following when it begins to roll; when it stops, stops the pattern and gives
    // the engine its own tempo back. Real-time safe.
    void take(jack_transport_state_t state, const jack_position_t& position,
              audio::VirtualAnalogSynth& synth);
    // The follower that steers the sequencer through this cycle, or null when the panel does.
    audio::TransportFollower* leader() { return rolling ? &follower : nullptr; }

private:
    double sampleRate;
    audio::TransportFollower follower;
    bool rolling = false;
    float ownTempo = 120.0f;  // the engine's tempo when the transport began to roll
};

}  // namespace app
