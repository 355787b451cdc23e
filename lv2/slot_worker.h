// The host's worker thread behind the patch slots. A request from the editor goes to the worker,
// which reads or writes the slot's file (plugin/slot_files.h); the answer comes back on the
// playing thread, which adopts a performance loaded. One request is out at a time: one arriving
// meanwhile waits, the newest only, until the answer is in.
#pragma once

#include <cstdint>

#include <lv2/worker/worker.h>

#include "plugin/instrument_core.h"
#include "plugin/slot_files.h"
#include "plugin/slot_request.h"

namespace plugin {

class SlotWorker {
public:
    // schedule: the host's worker, or null for a host without one.
    explicit SlotWorker(const LV2_Worker_Schedule* schedule);

    // Real-time. A request from the editor. True, with the request to be answered as not done,
    // when one cannot be: this one where the host has no worker or refuses the work, or the one
    // that waited and this one replaced.
    bool ask(const SlotRequest& request, SlotRequest& notDone);
    // Real-time. Sends the request that waited while another was out, once that one is answered;
    // true, with it, when the host refused it.
    bool sendWaiting(SlotRequest& notDone);

    // The worker thread: serves one request.
    LV2_Worker_Status work(const InstrumentCore& core, LV2_Worker_Respond_Function respond,
                           LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data);
    // Real-time: the worker's answer. For a load done, loaded() holds the performance to adopt
    // before anything else is asked.
    bool answer(std::uint32_t size, const void* data, SlotResult& result);
    const formats::PatchContents& loaded() const { return files.loaded(); }
    // The request last sent, which the answer is to.
    const SlotRequest& answered() const { return sent; }

private:
    bool send(const SlotRequest& request);

    const LV2_Worker_Schedule* schedule;
    SlotFiles files;
    bool out = false;  // a request is with the worker
    bool waiting = false;
    SlotRequest next;
    SlotRequest sent;
};

}  // namespace plugin
