// One instance of the CLAP plugin: the instrument's core behind the clap_plugin the host calls.
// `process` renders between the events of its block so that notes, parameter changes and
// transport changes land on their frames, and reports to the host the parameters that changed
// from inside (MIDI controllers); it never allocates, waits, logs or does I/O. A state load parses
// the text before it takes the engine, and takes it only between two blocks (engine_hold.h).
#pragma once

#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "clap/editor_edits.h"
#include "plugin/change_notice.h"
#include "plugin/engine_hold.h"
#include "plugin/host_parameters.h"
#include "plugin/instrument_core.h"
#include "plugin/parameter_list.h"
#include "plugin/slot_files.h"
#include "plugin/slot_request.h"

namespace clap {

class ClapInstrument {
public:
    // Extensions beyond the instrument's own (the editor's, in the shared object); null for none.
    using ExtensionLookup = const void* (*)(const char* id);

    ClapInstrument(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor,
                   ExtensionLookup moreExtensions = nullptr);
    ~ClapInstrument();
    ClapInstrument(const ClapInstrument&) = delete;
    ClapInstrument& operator=(const ClapInstrument&) = delete;

    const clap_plugin_t* clapPlugin() const { return &plugin; }
    // The instance behind a plugin pointer the host hands back; null for a null pointer.
    static ClapInstrument* from(const clap_plugin_t* plugin);

    bool init();
    // False while active: a host deactivates before it activates again.
    bool activate(double sampleRate);
    void deactivate();
    void reset();
    clap_process_status process(const clap_process_t* process);
    // Parameter changes outside of process (clap_plugin_params.flush).
    void flush(const clap_input_events_t* in, const clap_output_events_t* out);

    bool parameterValue(clap_id id, double& value) const;
    const void* extension(const char* id) const;

    // For the editor, on the main thread: what plays and which of its changes have played, and
    // the way its edits reach the block (sent to the host as gestures and values by the next
    // process or flush, which it asks for).
    const clap_host_t* clapHost() const { return host; }
    const plugin::InstrumentCore& instrumentCore() const { return core; }
    const plugin::EditsPlayed& editsPlayed() const { return hostParameters.editsPlayed(); }
    void post(const plugin::KnobEdit& edit);
    void post(const plugin::SequenceEdit& edit) { edits.post(edit); }
    bool sendEditorEdits() { return edits.send(); }
    void requestFlush() const;
    // The editor the shared object's gui extension made, released with the instance at the
    // latest; null while there is none.
    void* editor = nullptr;
    void (*releaseEditor)(void* editor) = nullptr;

    // The sealed performance text (clap_state.cpp).
    bool save(const clap_ostream_t* stream) const;
    // Whole or nothing: a text that is not a whole saved performance changes nothing.
    bool load(const clap_istream_t* stream);
    // The editor's patch slot request, on the main thread (clap_state.cpp).
    plugin::SlotResult serveSlot(const plugin::SlotRequest& request);
    // Main thread: tells the host its project changed when the player changed the performance
    // from inside the plugin since it was last told (clap_host_state.mark_dirty).
    void markDirty();
    // Main thread: asks the host to read every value again (clap_host_params.rescan).
    void rescanValues() const;

private:
    // A host sending more events than this in one block is not believed beyond them.
    static constexpr std::uint32_t kMostEventsPerBlock = 1u << 16;

    // Events (clap_events.cpp).
    void playEvents(const clap_input_events_t* in, float* left, float* right, std::uint32_t frames);
    void takeEvent(const clap_event_header_t& header);
    void takeParameter(const clap_event_header_t& header);
    void takeTransport(const clap_event_transport_t& transport);
    void reportParameters(const clap_output_events_t* out);
    // After a block: asks for a call on the main thread, which marks the project changed, when
    // the player changed the performance in it.
    void askToMarkDirty();
    // The editor's edits, at the start of the block (clap_events.cpp).
    void playEditorEdits(const clap_output_events_t* out);

    clap_plugin_t plugin;
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    std::uint32_t changesAskedFor = 0;       // the processing thread's
    std::atomic<bool> callbackAsked{false};  // until the main thread's call comes
    mutable plugin::ChangeNotice changeNotice;  // mark_dirty, on the main thread
    ExtensionLookup more;
    plugin::InstrumentCore core;
    plugin::HostParameters hostParameters;
    EditorEdits edits;
    plugin::SlotFiles slotFiles;
    // `process` takes the engine for a block only when it is free (plugin/engine_hold.h).
    plugin::EngineHold engine;
    bool active = false;  // between activate and deactivate; the main thread's
};

}  // namespace clap
