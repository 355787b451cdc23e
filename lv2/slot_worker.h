// The host's worker thread behind the patch slots. A request from the editor goes to the worker,
// which reads or writes the slot's file (plugin/slot_files.h); the answer comes back on the
// playing thread, which adopts a performance loaded. One request is out at a time: one arriving
// meanwhile waits, the newest only, until the answer is in.
#pragma once

#include <cstdint>
#include <memory>

#include <lv2/worker/worker.h>

#include "plugin/instrument_core.h"
#include "plugin/slot_files.h"
#include "plugin/slot_request.h"

namespace plugin {

class SlotWorker {
public:
    // schedule: the host's worker, or null for a host without one.
    explicit SlotWorker(const LV2_Worker_Schedule* schedule);

    // Real-time. A request from the editor; false when the host has no worker or refuses the
    // work, and the request is then not done.
    bool ask(const SlotRequest& request);
    // Real-time. Sends the request that waited while another was out, once that one is answered;
    // false, with the waiting request, when the host refused it.
    bool sendWaiting(SlotRequest& refused);

    // The worker thread: serves one request.
    LV2_Worker_Status work(const InstrumentCore& core, LV2_Worker_Respond_Function respond,
                           LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data);
    // Real-time: the worker's answer. For a load done, loaded() holds the performance to adopt
    // before anything else is asked.
    bool answer(std::uint32_t size, const void* data, SlotResult& result);
    const formats::PatchContents& loaded() const { return files->loaded(); }

private:
    const LV2_Worker_Schedule* schedule;
    std::unique_ptr<SlotFiles> files;  // made by the first work
    bool out = false;                  // a request is with the worker
    bool waiting = false;
    SlotRequest next;
};

}  // namespace plugin
