// A patch slot request served on the host's main thread, for a plugin format whose editor lives in
// the instrument's own process (CLAP, VST3): a save is written at once (the core's save is safe
// while another thread renders) and the performance takes its name; a load is read and checked
// before anything changes, then adopted while the format holds its engine between two blocks, and
// the host's parameters learn the values loaded. A request that is not whole is not done. Either
// done counts as the player's change, which the host is to hear of.
#pragma once

#include "plugin/host_parameters.h"
#include "plugin/instrument_core.h"
#include "plugin/slot_files.h"
#include "plugin/slot_request.h"

namespace plugin {

template <typename Hold, typename Release>
SlotResult serveSlot(SlotFiles& files, InstrumentCore& core, HostParameters& parameters,
                     const SlotRequest& request, Hold hold, Release release) {
    const SlotResult result = files.serve(core, request);
    if (!result.done) return result;
    hold();
    if (result.kind == SlotRequest::Kind::Load) {
        core.adoptPerformance(files.loaded());
        parameters.learnAll(core);
    } else {
        core.rename(request.name);  // the name it was saved under, as the program's
    }
    core.noteChangeByPlayer();
    release();
    return result;
}

}  // namespace plugin
