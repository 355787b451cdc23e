// A VST3 host's process context as a report for the sequencer's follower of a song's transport.
#pragma once

#include <travesty/audio_processor.h>

#include "audio/transport_follower.h"

namespace vst3 {

// Rolling while the host plays; the tempo, the time signature and the position in beats where
// the context's flags vouch for them, else the position in frames (which a context always
// holds). The follower ignores what is no finite number.
audio::TransportReport transportReport(const v3_process_context& context);

}  // namespace vst3
