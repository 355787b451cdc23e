// A patch slot request served on the host's main thread, for a plugin format whose editor lives in
// the instrument's own process (CLAP, VST3): a save is written at once (the core's save is safe
// while another thread renders) and the performance takes its name; a load is read and checked
// before anything changes, then adopted while the format holds its engine between two blocks, and
// the host's parameters learn the values loaded. A request that is not whole is not done.
#pragma once

#include <cstdint>
#include <cstring>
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
    SlotRequest checked;
    if (!readSlotRequest(std::int32_t(request.kind), request.slot, request.name,
                         std::strlen(request.name), checked))
        return result;
    try {
        if (files == nullptr) files = std::make_unique<SlotFiles>();
        const bool save = checked.kind == SlotRequest::Kind::Save;
        if (save ? !files->save(core, checked) : !files->load(checked.slot)) return result;
    } catch (const std::bad_alloc&) {
        return result;  // no exception may cross into the host
    }
    hold();
    if (checked.kind == SlotRequest::Kind::Load) {
        core.adoptPerformance(files->loaded());
        parameters.learnAll(core);
    } else {
        core.rename(checked.name);  // the name it was saved under, as the program's
    }
    release();
    result.done = true;
    return result;
}

}  // namespace plugin
