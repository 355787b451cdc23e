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

bool SlotWorker::serve(std::uint32_t frames, double rate, SlotRequest& notDone) {
    if (out) {
        outFrames += frames;
        if (double(outFrames) < kGiveUpSeconds * rate) return false;
        out = false;  // its answer, should it come, is dropped
        notDone = sent;
        return true;
    }
    if (!waiting) return false;
    waiting = false;
    if (send(next)) return false;
    notDone = next;
    return true;
}

bool SlotWorker::send(const SlotRequest& request) {
    if (schedule == nullptr || schedule->schedule_work == nullptr) return false;
    // Out before it is sent: a host may do the work, and even answer, before schedule returns.
    out = true;
    outFrames = 0;
    loadVoided = false;
    sent = request;
    const Work work{++serial, request};
    const bool scheduled =
        schedule->schedule_work(schedule->handle, sizeof work, &work) == LV2_WORKER_SUCCESS;
    if (!scheduled) out = false;
    return scheduled;
}

LV2_Worker_Status SlotWorker::work(const InstrumentCore& core, LV2_Worker_Respond_Function respond,
                                   LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                   const void* data) {
    Work work;
    if (data == nullptr || size != sizeof work) return LV2_WORKER_ERR_UNKNOWN;
    std::memcpy(&work, data, sizeof work);
    const Answer answer{work.serial, files.serve(core, work.request)};
    return respond(handle, sizeof answer, &answer);
}

bool SlotWorker::answer(std::uint32_t size, const void* data, SlotResult& result) {
    Answer answer;
    if (data == nullptr || size != sizeof answer) return false;
    std::memcpy(&answer, data, sizeof answer);
    if (!out || answer.serial != serial) return false;  // given up, or never asked
    out = false;
    result = answer.result;
    if (loadVoided && result.kind == SlotRequest::Kind::Load) result.done = false;
    return true;
}

}  // namespace plugin
