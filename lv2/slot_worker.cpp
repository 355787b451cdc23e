#include "lv2/slot_worker.h"

#include <cstring>

namespace plugin {

SlotWorker::SlotWorker(const LV2_Worker_Schedule* schedule) : schedule(schedule) {}

bool SlotWorker::ask(const SlotRequest& request, SlotRequest& notDone) {
    if (out) {
        const bool replacing = waiting;
        if (replacing) notDone = next;
        next = request;
        waiting = true;
        return replacing;
    }
    if (send(request)) return false;
    notDone = request;
    return true;
}

bool SlotWorker::sendWaiting(SlotRequest& notDone) {
    if (out || !waiting) return false;
    waiting = false;
    if (send(next)) return false;
    notDone = next;
    return true;
}

bool SlotWorker::send(const SlotRequest& request) {
    if (schedule == nullptr || schedule->schedule_work == nullptr) return false;
    // Out before it is sent: a host may do the work, and even answer, before schedule returns.
    out = true;
    sent = request;
    const bool scheduled =
        schedule->schedule_work(schedule->handle, sizeof request, &request) == LV2_WORKER_SUCCESS;
    if (!scheduled) out = false;
    return scheduled;
}

LV2_Worker_Status SlotWorker::work(const InstrumentCore& core, LV2_Worker_Respond_Function respond,
                                   LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                   const void* data) {
    SlotRequest request;
    if (data == nullptr || size != sizeof request) return LV2_WORKER_ERR_UNKNOWN;
    std::memcpy(&request, data, sizeof request);
    const SlotResult result = files.serve(core, request);
    return respond(handle, sizeof result, &result);
}

bool SlotWorker::answer(std::uint32_t size, const void* data, SlotResult& result) {
    if (data == nullptr || size != sizeof result) return false;
    std::memcpy(&result, data, sizeof result);
    out = false;
    return true;
}

}  // namespace plugin
