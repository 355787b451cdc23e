#include "lv2/slot_worker.h"

#include <cstring>
#include <new>

namespace plugin {

SlotWorker::SlotWorker(const LV2_Worker_Schedule* schedule) : schedule(schedule) {}

bool SlotWorker::ask(const SlotRequest& request) {
    if (schedule == nullptr || schedule->schedule_work == nullptr) return false;
    if (out) {
        next = request;
        waiting = true;
        return true;
    }
    // Out before it is sent: a host may do the work, and even answer, before schedule returns.
    out = true;
    const bool sent =
        schedule->schedule_work(schedule->handle, sizeof request, &request) == LV2_WORKER_SUCCESS;
    if (!sent) out = false;
    return sent;
}

bool SlotWorker::sendWaiting(SlotRequest& refused) {
    if (out || !waiting) return true;
    waiting = false;
    if (ask(next)) return true;
    refused = next;
    return false;
}

LV2_Worker_Status SlotWorker::work(const InstrumentCore& core, LV2_Worker_Respond_Function respond,
                                   LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                   const void* data) {
    SlotRequest request;
    if (data == nullptr || size != sizeof request) return LV2_WORKER_ERR_UNKNOWN;
    std::memcpy(&request, data, sizeof request);
    request.name[kMaxSlotNameBytes] = '\0';
    SlotRequest checked;
    SlotResult result;
    if (readSlotRequest(std::int32_t(request.kind), request.slot, request.name,
                        std::strlen(request.name), checked)) {
        try {
            if (files == nullptr) files = std::make_unique<SlotFiles>();
            result = files->serve(core, checked);
        } catch (const std::bad_alloc&) {
            result = {checked.kind, checked.slot, false};  // nothing may throw into the host
        }
    } else {
        result.kind = request.kind;
        result.slot = request.slot;
    }
    return respond(handle, sizeof result, &result);
}

bool SlotWorker::answer(std::uint32_t size, const void* data, SlotResult& result) {
    if (data == nullptr || size != sizeof result) return false;
    std::memcpy(&result, data, sizeof result);
    out = false;
    return true;
}

}  // namespace plugin
