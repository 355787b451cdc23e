// A patch slot's load or save taken by the instrument, the same in every format: a load's
// performance adopted (then learnt(): the format's host values learn what plays), a save's name
// taken as the performance's (as the program's); either is the player's change, which the host is
// to hear of. A request that was not done changes nothing.
//
// serveSlot is the whole service for a format whose editor lives in the instrument's process
// (CLAP, VST3), on the host's main thread: the request is served (plugin/slot_files.h: a save is
// written at once, the core's save being safe while another thread renders; a load is read and
// checked before anything changes), taken while the format holds its engine between two blocks,
// and after a load reread() asks the host to read the values again. LV2 serves its requests on
// the host's worker and takes the answer on the playing thread (lv2/slot_worker.h).
#pragma once

#include "plugin/engine_hold.h"
#include "plugin/instrument_core.h"
#include "plugin/slot_files.h"
#include "plugin/slot_request.h"

namespace plugin {

// On the thread that renders, or while it is held; `files` served the request (only a load's
// contents are there). Real-time.
template <typename Learnt>
void takeSlot(InstrumentCore& core, const SlotResult& result, const SlotFiles& files,
              const char* savedName, Learnt&& learnt) {
    if (!result.done) return;
    if (result.kind == SlotRequest::Kind::Load) {
        core.adoptPerformance(files.loaded());
        learnt();
    } else {
        core.rename(savedName);
    }
    core.noteChangeByPlayer();
}

template <typename Hold, typename Learnt, typename Reread>
SlotResult serveSlot(SlotFiles& files, InstrumentCore& core, const SlotRequest& request, Hold& hold,
                     Learnt&& learnt, Reread&& reread) {
    const SlotResult result = files.serve(core, request);
    if (!result.done) return result;
    {
        const Held<Hold> held(hold);
        takeSlot(core, result, files, request.name, learnt);
    }
    if (result.kind == SlotRequest::Kind::Load) reread();
    return result;
}

}  // namespace plugin
