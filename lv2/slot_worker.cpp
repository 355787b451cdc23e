/*
 * Passes slot requests one at a time between the playing thread and the host's worker. ask and
 * serve hand a request to send, which numbers it; work serves it on the worker thread, and answer
 * accepts only a reply with the number of the request out. When the host refuses the reply, work
 * leaves the number in the atomic lostAnswer, where serve finds it on a later block.
 */
#include "lv2/slot_worker.h"

#include <cstring>

namespace lv2 {

SlotWorker::SlotWorker(const LV2_Worker_Schedule* schedule) : schedule(schedule) {}

bool SlotWorker::ask(const plugin::SlotRequest& request, plugin::SlotRequest& notDone) {
    // With one request out and B waiting, a new C takes B's place and B is handed back as not
    // done.
    if (out) {
        const bool replacing = waiting;
        if (replacing) notDone = next;
        next = request;
        waiting = true;
        waitingVoided = false;
        return replacing;
    }
    if (send(request)) return false;
    notDone = request;
    return true;
}

void SlotWorker::restored() {
    // Only requests that exist now are voided; ask and send clear the marks for later ones.
    voided = out;
    waitingVoided = waiting;
}

bool SlotWorker::serve(std::uint32_t frames, double rate, plugin::SlotResult& told, bool& applies) {
    applies = false;
    // Each call tells at most one result, so the request out is looked at on the next block.
    if (waiting && waitingVoided) {
        waiting = false;
        waitingVoided = false;
        told = plugin::SlotResult::notDone(next);
        return true;
    }
    if (out) {
        outFrames += frames;
        const std::uint64_t lost = lostAnswer.load(std::memory_order_acquire);
        const bool answerLost = lost >> 1 == serial;
        // At 48000 frames a second the limit is 1,440,000 frames. Time is counted in frames
        // played, so it stands still while no blocks run.
        if (!answerLost && double(outFrames) < kGiveUpSeconds * rate) return false;
        out = false;  // its answer, should it come, is dropped
        told = plugin::SlotResult::notDone(sent);
        // Only the answer went missing: the slot's file is written, as an answer would have said.
        if (answerLost && (lost & 1) != 0 && sent.kind == plugin::SlotRequest::Kind::Save) {
            told.done = true;
            applies = !voided;
        }
        return true;
    }
    if (!waiting) return false;
    waiting = false;
    // Nothing is out at this point, as send requires: it overwrites sent and serial.
    if (send(next)) return false;
    told = plugin::SlotResult::notDone(next);
    return true;
}

bool SlotWorker::send(const plugin::SlotRequest& request) {
    if (schedule == nullptr || schedule->schedule_work == nullptr) return false;
    // Out before it is sent: a host may do the work, and even answer, before schedule returns.
    out = true;
    voided = false;
    outFrames = 0;
    sent = request;
    // A new number for each request keeps a late answer to an abandoned one from matching.
    if (++serial == 0) ++serial;  // 0 is no request's: lostAnswer starts there
    const Work work{serial, request};
    const bool scheduled =
        schedule->schedule_work(schedule->handle, sizeof work, &work) == LV2_WORKER_SUCCESS;
    // On success out is left alone, for an answer given during the call has already cleared it.
    if (!scheduled) out = false;
    return scheduled;
}

LV2_Worker_Status SlotWorker::work(const plugin::InstrumentCore& core,
                                   LV2_Worker_Respond_Function respond,
                                   LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                   const void* data) {
    Work work;
    if (data == nullptr || size != sizeof work) return LV2_WORKER_ERR_UNKNOWN;
    // Copied out, since the host's bytes need not be aligned for a Work.
    std::memcpy(&work, data, sizeof work);
    const Answer answer{work.serial, files.serve(core, work.request)};
    const LV2_Worker_Status status = respond(handle, sizeof answer, &answer);
    if (status != LV2_WORKER_SUCCESS) {
        // Serial 5 done is stored as 11: shifting right gives 5 back and the low bit says done.
        // One atomic value keeps the two together.
        const std::uint64_t lost = std::uint64_t{work.serial} << 1 | (answer.result.done ? 1 : 0);
        lostAnswer.store(lost, std::memory_order_release);
    }
    return status;
}

bool SlotWorker::answer(std::uint32_t size, const void* data, plugin::SlotResult& result,
                        bool& applies) {
    Answer answer;
    if (data == nullptr || size != sizeof answer) return false;
    std::memcpy(&answer, data, sizeof answer);
    if (!out || answer.serial != serial) return false;  // given up, or never asked
    out = false;
    result = answer.result;
    applies = result.done && !voided;
    // After a restore a load was not adopted, so it is told as not done; a save's file was still
    // written, so its result stands though applies is false.
    if (voided && result.kind == plugin::SlotRequest::Kind::Load) result.done = false;
    return true;
}

}  // namespace lv2
