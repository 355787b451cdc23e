// One instance of the LV2 plugin: the instrument (plugin/instrument_core.h) behind the plugin's
// ports. `run` reads the block's events and hands each to the instrument on its frame, then
// reports the parameters and the sequencer to the host; it never allocates, locks, logs or does
// I/O. Saving and restoring go through the patch file's text (plugin_state.cpp); the patch slots'
// files are the host's worker's (slot_worker.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include <lv2/urid/urid.h>

#include "lv2/control_ports.h"
#include "lv2/host_transport.h"
#include "lv2/knob_release_reader.h"
#include "lv2/parameter_report.h"
#include "lv2/sequence_edit_reader.h"
#include "lv2/slot_request_reader.h"
#include "lv2/slot_worker.h"
#include "plugin/change_notice.h"
#include "plugin/instrument_core.h"

namespace lv2 {

class Lv2Instrument {
public:
    // eventCapacity: the bytes of the event port's buffer, as the host announced them or as the
    // plugin's description requires at least. The rate is one plugin::InstrumentCore supports.
    // schedule: the host's worker, which reads and writes the patch slots; null where the host
    // has none (the editor's slot requests are then answered as not done).
    Lv2Instrument(double sampleRate, LV2_URID_Map* map, std::uint32_t eventCapacity,
                  const LV2_Worker_Schedule* schedule = nullptr);

    // The state's one property and its type, mapped when the instance was made.
    struct StateKeys {
        LV2_URID patch;
        LV2_URID string;
    };
    const StateKeys stateKeys;

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(std::uint32_t frames);

    // The state's text: the whole performance, sealed (plugin/state_keeping.h). Host controls and
    // MIDI controllers change its parameters, locks and motion only what plays. While no block
    // runs (before the first after activation, and once deactivated) a control the host moved
    // since the last block counts as the next block will play it; while blocks run, the host
    // writes the controls on its audio thread and the next block takes them. The pattern's mode
    // and the run switch are ports, which the host keeps itself. Safe while `run` plays on
    // another thread.
    std::string saveState() const;
    // Loads a saved state through the patch reader's checked load. A text that is not a whole
    // saved performance changes nothing and gives false. Never while `run` plays.
    bool restoreState(std::string_view text);

    // The worker interface: a slot's file read or written on the host's worker thread, and the
    // answer on the playing thread.
    LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                           std::uint32_t size, const void* data);
    LV2_Worker_Status workResponse(std::uint32_t size, const void* data);

private:
    // Slot requests of one block, sent once the block has played, so that a save holds it.
    static constexpr int kRequestsPerBlock = 4;
    void askSlots();
    // What came of a slot request, told to the editor; applies: a load adopted or a save's name
    // taken (SlotWorker::answer). Real-time.
    void takeSlotResult(const plugin::SlotResult& result, bool applies);

    plugin::InstrumentCore core;
    ControlPorts controls;
    HostTransport transport;
    ParameterReport report;
    SequenceEditReader sequenceEdits;
    KnobReleaseReader knobReleases;
    SlotRequestReader slotRequests;
    SlotWorker slots;
    plugin::SlotRequest blockRequests[kRequestsPerBlock];
    int blockRequestCount = 0;
    mutable plugin::ChangeNotice changeNotice;  // state:StateChanged for the player's changes
    // A block ran since the instance was made or last activated or deactivated.
    std::atomic<bool> blocksRun{false};
    LV2_URID midiEvent;
    LV2_URID sequenceType;
    std::uint32_t eventCapacity;
    const void* events = nullptr;
    float* left = nullptr;
    float* right = nullptr;
};

}  // namespace lv2
