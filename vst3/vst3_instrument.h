// One instance of the VST3 plugin: a single object that is both the component with its audio
// processor and the edit controller, the instrument's core behind them. A host reaches it through
// interface pointers, each the address of a face below: a table of functions and the instance it
// belongs to. `process` renders between the block's notes and parameter points, taken in time
// order, so each lands on its frame; it never allocates, waits, logs or does I/O. A state load
// parses the text before it takes the engine, and takes it only between two blocks.
#pragma once

#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/view.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "plugin/change_notice.h"
#include "plugin/edit_queue.h"
#include "plugin/engine_hold.h"
#include "plugin/host_parameters.h"
#include "plugin/instrument_core.h"
#include "plugin/parameter_list.h"
#include "plugin/sequence_edit.h"
#include "plugin/slot_files.h"
#include "plugin/slot_request.h"
#include "plugin/unplayed_values.h"

namespace vst3 {

class Vst3Instrument;

// What an interface pointer points at: the table's address first, as the ABI has it.
struct Vst3Face {
    const void* table;
    Vst3Instrument* owner;
};

class Vst3Instrument {
public:
    // The class's id, for the factory; the controller is this same object.
    static const v3_tuid kClassId;

    Vst3Instrument();

    // The interface the host asks for, referenced; V3_NO_INTERFACE and null for any other.
    v3_result query(const v3_tuid iid, void** object);
    std::uint32_t ref();
    std::uint32_t unref();  // the last reference deletes the instance

    // Component and processor (the host's main thread unless marked).
    // Setup is refused while active; activated again while active, nothing changes.
    bool setup(const v3_process_setup& setup);
    v3_result setActive(bool on);
    v3_result process(v3_process_data& data);  // real-time
    v3_result saveState(v3_bstream** stream) const;
    v3_result loadState(v3_bstream** stream);
    // The editor's patch slot request, on the main thread (vst3_state.cpp).
    plugin::SlotResult serveSlot(const plugin::SlotRequest& request);

    // Controller: its own values as normalised ones, which the host keeps in step with the
    // processor's. A value set here that no block has played yet is what a save holds.
    double normalisedValue(v3_param_id id) const;
    v3_result setNormalisedValue(v3_param_id id, double normalised);
    v3_result loadControllerState(v3_bstream** stream);
    void setHandler(v3_component_handler** handler);

    // The editor's view, made by the shared object's view maker when it has one (the fuzz
    // targets' core has none); null for a name it has no view for.
    using ViewMaker = v3_plugin_view** (*)(Vst3Instrument& instrument, const char* name);
    ViewMaker makeView = nullptr;
    v3_plugin_view** createView(const char* name);
    // For the editor, on the main thread: what plays and which of its changes have played, and
    // its knob edits told to the host through the component handler (the controller's own value
    // follows a performed edit, which counts as played once a block takes the host's value of it).
    const plugin::InstrumentCore& instrumentCore() const { return core; }
    const plugin::EditsPlayed& editsPlayed() const { return hostParameters.editsPlayed(); }
    void beginEdit(v3_param_id id);
    void performEdit(v3_param_id id, double normalised, std::uint32_t change);
    void endEdit(v3_param_id id);
    // Main thread (the editor's ticks, and its closing): tells the host its project changed
    // (IComponentHandler2's set_dirty) when the player changed the performance from inside the
    // plugin since the host last saved or loaded a state.
    void markDirty();
    // The editor's pattern edits, played from the start of the next block (plugin/edit_queue.h).
    plugin::EditQueue<plugin::SequenceEdit>& editorPatternEdits() { return patternEdits; }

private:
    // A host sending more than these in one block is not believed beyond them.
    static constexpr std::uint32_t kMostEventsPerBlock = 1u << 16;
    static constexpr std::int32_t kMostQueuesPerBlock = 128;
    static constexpr std::int32_t kMostPointsPerQueue = 4096;

    // Where a parameter queue's points stand in the merge of a block (vst3_events.cpp).
    struct QueueCursor {
        v3_param_value_queue** queue;
        plugin::ParameterAddress address;
        std::int32_t count;
        std::int32_t next;  // the point read into offset and value
        std::int32_t offset;
        double value;
    };

    ~Vst3Instrument();

    // Events (vst3_events.cpp).
    void playBlock(const v3_process_data& data, float* left, float* right, std::uint32_t frames);
    std::int32_t openQueues(v3_param_changes** changes);
    bool readPoint(QueueCursor& cursor);
    void takeEvent(const v3_event& event);

    Vst3Face component;
    Vst3Face processor;
    Vst3Face controller;
    Vst3Face requirements;
    std::atomic<std::uint32_t> references{1};

    plugin::InstrumentCore core;
    plugin::HostParameters hostParameters;
    plugin::EditQueue<plugin::SequenceEdit> patternEdits{plugin::kPatternEditRoom};
    plugin::SlotFiles slotFiles;
    // `process` takes the engine for a block only when it is free (plugin/engine_hold.h).
    plugin::EngineHold engine;
    double setupRate = 0.0;
    bool active = false;  // the main thread's
    // The largest block the host said it would send; a block claiming more frames is refused,
    // and none is taken before the host has said.
    std::atomic<std::int32_t> maxBlock{0};
    QueueCursor cursors[kMostQueuesPerBlock] = {};

    // The controller's side.
    double controllerValues[plugin::kControlCount];  // plain values, by slot
    // The controller's values the processor has not taken since the host set them.
    plugin::UnplayedValues unplayed;
    v3_component_handler** handler = nullptr;
    mutable plugin::ChangeNotice changeNotice;  // set_dirty, on the main thread
};

}  // namespace vst3
