// A patch slot request served on the host's main thread, for a plugin format whose editor lives in
// the instrument's own process (CLAP, VST3): a save is written at once (the core's save is safe
// while another thread renders); a load is read and checked before anything changes, then
// adopted while the format holds its engine between two blocks, and the host's parameters learn
// the values loaded.
#pragma once

#include <memory>

#include "plugin/host_parameters.h"
#include "plugin/instrument_core.h"
#include "plugin/slot_files.h"
#include "plugin/slot_request.h"

namespace plugin {

template <typename Hold, typename Release>
SlotResult serveSlot(std::unique_ptr<SlotFiles>& files, InstrumentCore& core,
                     HostParameters& parameters, const SlotRequest& request, Hold hold,
                     Release release) {
    SlotResult result{request.kind, request.slot, false};
    try {
        if (files == nullptr) files = std::make_unique<SlotFiles>();
        if (request.kind == SlotRequest::Kind::Save) {
            result.done = files->save(core, request);
            return result;
        }
        if (!files->load(request.slot)) return result;
    } catch (const std::bad_alloc&) {
        return result;  // no exception may cross into the host
    }
    hold();
    core.adoptPerformance(files->loaded());
    parameters.learnAll(core);
    release();
    result.done = true;
    return result;
}

}  // namespace plugin
