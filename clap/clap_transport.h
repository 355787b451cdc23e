// A CLAP host's transport as a report for the sequencer's follower of a song's transport.
#pragma once

#include <clap/events.h>

#include "audio/transport_follower.h"

namespace clap {

// Rolling while the host plays; the tempo, the time signature and the position in beats (or, for
// a host with only a timeline in seconds, in frames at this rate) where the host's flags say it
// gives them. The follower ignores what is no finite number.
audio::TransportReport transportReport(const clap_event_transport_t& transport, double sampleRate);

}  // namespace clap
