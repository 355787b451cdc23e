// The host's worker thread behind the patch slots. A request from the editor goes to the worker,
// which reads or writes the slot's file (plugin/slot_files.h); the answer comes back on the
// playing thread, which adopts a performance loaded. One request is out at a time: one arriving
// meanwhile waits, the newest only, until the answer is in. A request whose answer the host could
// not take is given up at once (a save the worker wrote still counts as saved, a load as not
// done), one the host never answers after half a minute, and a late answer to either is dropped.
// A state the host restores wins over the requests made before it.
#pragma once

#include <atomic>
#include <cstdint>

#include <lv2/worker/worker.h>

#include "plugin/instrument_core.h"
#include "plugin/slot_files.h"
#include "plugin/slot_request.h"

namespace lv2 {

class SlotWorker {
public:
    // How long a request may stay out before it is answered as not done.
    static constexpr double kGiveUpSeconds = 30.0;

    // schedule: the host's worker, or null for a host without one.
    explicit SlotWorker(const LV2_Worker_Schedule* schedule);

    // Real-time. A request from the editor. True, with the request to be answered as not done,
    // when one cannot be: this one where the host has no worker or refuses the work, or the one
    // that waited and this one replaced.
    bool ask(const plugin::SlotRequest& request, plugin::SlotRequest& notDone);
    // Real-time, once per block of that many frames at that rate. Gives up the request out when
    // its answer was lost or it has waited too long, and drops one that waited through a restore
    // (true, with what came of it: not done, but for a save whose file the worker wrote, which
    // then applies as answer() says); else sends the request that waited while another was out,
    // once that one is answered (true, with it not done, when the host refused it).
    bool serve(std::uint32_t frames, double rate, plugin::SlotResult& told, bool& applies);
    // Real-time: a state restored over what plays. The request out still tells what came of it,
    // but neither loads nor renames what plays now; the one waiting is not sent.
    void restored();

    // The worker thread: serves one request.
    LV2_Worker_Status work(const plugin::InstrumentCore& core, LV2_Worker_Respond_Function respond,
                           LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data);
    // Real-time: the worker's answer; false for one that is not the answer to the request out.
    // applies: whether it is to change what plays (a load to adopt from slotFiles(), before
    // anything else is asked, or the name a save went under); false after a restore, and for a load
    // false makes the result not done.
    bool answer(std::uint32_t size, const void* data, plugin::SlotResult& result, bool& applies);
    // The files the requests were served from: a load's contents.
    const plugin::SlotFiles& slotFiles() const { return files; }
    // The request last sent, which the answer is to.
    const plugin::SlotRequest& answered() const { return sent; }

private:
    // What travels to the worker and back: the request's or the answer's number with it.
    struct Work {
        std::uint32_t serial = 0;
        plugin::SlotRequest request;
    };
    struct Answer {
        std::uint32_t serial = 0;
        plugin::SlotResult result;
    };

    bool send(const plugin::SlotRequest& request);

    const LV2_Worker_Schedule* schedule;
    plugin::SlotFiles files;
    bool out = false;             // a request is with the worker
    bool voided = false;          // a restore came after it was sent
    std::uint64_t outFrames = 0;  // how long it has been out
    std::uint32_t serial = 0;     // of the request out
    // The worker's: the answer the host refused, as its request's serial times two, plus one
    // when the request was done.
    std::atomic<std::uint64_t> lostAnswer{0};
    bool waiting = false;
    bool waitingVoided = false;
    plugin::SlotRequest next;
    plugin::SlotRequest sent;
};

}  // namespace lv2
