// The clap_plugin of an instance: its callbacks, activation and the block of `process`.
#include "clap/clap_instrument.h"

#include <algorithm>
#include <new>

#include "clap/clap_extensions.h"
#include "clap/clap_parameter_ids.h"

namespace clap {

namespace {

// Connects an instance to the C callbacks the host calls, which find it again through plugin_data.
// A block takes the engine hold, applies the transport and the editor's edits, renders between the
// events, then publishes and reports what changed; flush does the same without sound. Activation
// takes the same hold, so it cannot change the engine under a block. Marking the project changed
// belongs to the main thread, so askToMarkDirty asks the host for a callback, which arrives in
// markDirty.
ClapInstrument* self(const clap_plugin_t* plugin) {
    return ClapInstrument::from(plugin);
}

bool initCallback(const clap_plugin_t* plugin) {
    return self(plugin)->init();
}

void destroyCallback(const clap_plugin_t* plugin) {
    // The clap_plugin is a member of the instance, so the host's pointer is dead once this
    // returns.
    delete self(plugin);
}

bool activateCallback(const clap_plugin_t* plugin, double rate, std::uint32_t, std::uint32_t) {
    return self(plugin)->activate(rate);
}

void deactivateCallback(const clap_plugin_t* plugin) {
    self(plugin)->deactivate();
}

bool startProcessingCallback(const clap_plugin_t*) {
    return true;
}

void stopProcessingCallback(const clap_plugin_t*) {}

void resetCallback(const clap_plugin_t* plugin) {
    self(plugin)->reset();
}

clap_process_status processCallback(const clap_plugin_t* plugin, const clap_process_t* process) {
    return self(plugin)->process(process);
}

const void* extensionCallback(const clap_plugin_t* plugin, const char* id) {
    return id != nullptr ? self(plugin)->extension(id) : nullptr;
}

void onMainThreadCallback(const clap_plugin_t* plugin) {
    self(plugin)->markDirty();
}

// The host's stereo output, or null for buffers that are not what the audio port declares.
bool stereoOutput(const clap_process_t& process, float*& left, float*& right) {
    if (process.audio_outputs == nullptr || process.audio_outputs_count < 1) return false;
    const clap_audio_buffer_t& buffer = process.audio_outputs[0];
    // data32 can be null when the host supplies 64-bit buffers. A buffer with more than two
    // channels is accepted, and its first two are used.
    if (buffer.data32 == nullptr || buffer.channel_count < 2) return false;
    left = buffer.data32[0];
    right = buffer.data32[1];
    return left != nullptr && right != nullptr;
}

}  // namespace

// plugin_data points back at this object, so an instance must stay where it was made; copying is
// deleted for that reason too. The descriptor and host are kept as pointers and must outlive the
// instance.
ClapInstrument::ClapInstrument(const clap_host_t* clapHost,
                               const clap_plugin_descriptor_t* descriptor,
                               ExtensionLookup moreExtensions)
    : plugin{descriptor,
             this,
             initCallback,
             destroyCallback,
             activateCallback,
             deactivateCallback,
             startProcessingCallback,
             stopProcessingCallback,
             resetCallback,
             processCallback,
             extensionCallback,
             onMainThreadCallback},
      host(clapHost),
      more(moreExtensions) {}

ClapInstrument::~ClapInstrument() {
    // releaseEditor is null when no editor was made or the gui's destroy has already released it.
    // This runs in the destructor's body, while the members are still alive, because the editor's
    // own destructor still asks the instance for its host.
    if (releaseEditor != nullptr) releaseEditor(editor);
}

const void* ClapInstrument::extension(const char* id) const {
    // The instance's own tables come first, so the added lookup can extend them but not replace
    // them.
    if (const void* own = clapExtension(id)) return own;
    return more != nullptr ? more(id) : nullptr;
}

void ClapInstrument::requestFlush() const {
    // init checks only rescan before it keeps hostParams, so request_flush needs its own test. A
    // process call serves as well as a flush, since both play the editor's edits.
    if (hostParams != nullptr && hostParams->request_flush != nullptr) {
        hostParams->request_flush(host);
    } else if (host != nullptr && host->request_process != nullptr) {
        host->request_process(host);
    }
}

ClapInstrument* ClapInstrument::from(const clap_plugin_t* plugin) {
    return plugin != nullptr ? static_cast<ClapInstrument*>(plugin->plugin_data) : nullptr;
}

bool ClapInstrument::init() {
    if (host != nullptr && host->get_extension != nullptr) {
        const auto* params =
            static_cast<const clap_host_params_t*>(host->get_extension(host, CLAP_EXT_PARAMS));
        // Each table is kept only if it has the function used without a further test: rescan here,
        // mark_dirty below.
        if (params != nullptr && params->rescan != nullptr) hostParams = params;
        const auto* state =
            static_cast<const clap_host_state_t*>(host->get_extension(host, CLAP_EXT_STATE));
        if (state != nullptr && state->mark_dirty != nullptr) hostState = state;
    }
    return true;
}

void ClapInstrument::askToMarkDirty() {
    const std::uint32_t changes = core.changesByPlayer();
    // Only a count that moved since the last look leads on. If it goes from 4 to 6 within one
    // block, there is one request, and the next block, still at 6, returns here.
    if (changes == changesAskedFor) return;
    changesAskedFor = changes;
    // The exchange stands last so that the flag is raised only when a request will follow; raised
    // without one, it would stay up with no call to clear it. If it was already up, the pending
    // call will read the newer count.
    if (hostState == nullptr || host->request_callback == nullptr ||
        callbackAsked.exchange(true, std::memory_order_acq_rel))
        return;
    host->request_callback(host);
}

void ClapInstrument::markDirty() {
    // The flag is cleared before the count is read. In the other order, a change between the two
    // steps would find the flag still up, ask for nothing and go untold until another change.
    callbackAsked.store(false, std::memory_order_release);
    if (changeNotice.due(core.changesByPlayer()) && hostState != nullptr)
        hostState->mark_dirty(host);
}

// A host activates once until it deactivates: activated again, the instance could make its engine
// anew under a block that plays. The engine changes only while it is held, so that even a host
// that processes while it activates never has a block play on an engine that is gone.
bool ClapInstrument::activate(double sampleRate) {
    if (active) return false;
    try {
        const plugin::Held<plugin::EngineHold> held(engine);
        active = core.activate(sampleRate);
    } catch (const std::bad_alloc&) {
        active = false;  // no exception may cross into the host
    }
    return active;
}

void ClapInstrument::deactivate() {
    // The engine is left in place; this only lets activate run again.
    active = false;
}

void ClapInstrument::reset() {
    core.resetSound();
}

clap_process_status ClapInstrument::process(const clap_process_t* process) {
    float* left = nullptr;
    float* right = nullptr;
    // The buffers are checked before the engine is taken, so this early return has nothing to
    // release.
    if (process == nullptr || !stereoOutput(*process, left, right)) return CLAP_PROCESS_ERROR;
    const std::uint32_t frames = process->frames_count;
    if (!engine.tryHold()) {  // a state load is adopting its performance
        // The block may not wait, so it plays silence. The buffers must still be written, as the
        // host will play what they hold. The editor's edits stay queued for a later block.
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
        return CLAP_PROCESS_CONTINUE;
    }
    // The transport and the editor's edits apply from the block's start, so both come before
    // playEvents, which renders.
    if (process->transport != nullptr) takeTransport(*process->transport);
    playEditorEdits(process->out_events);
    playEvents(process->in_events, left, right, frames);
    core.endBlock(frames);
    hostParameters.publishPlayed();
    // This follows the events, so that values moved by this block's MIDI are reported in the same
    // block.
    reportParameters(process->out_events);
    askToMarkDirty();
    // A successful tryHold must be paired with this release, or later blocks would find the engine
    // taken and stay silent.
    engine.release();
    return CLAP_PROCESS_CONTINUE;
}

void ClapInstrument::flush(const clap_input_events_t* in, const clap_output_events_t* out) {
    if (!engine.tryHold()) return;
    playEditorEdits(out);
    // With no buffers nothing is rendered, and with 0 frames each event's time is clamped to 0: an
    // event stamped 37 acts at once.
    playEvents(in, nullptr, nullptr, 0);
    core.endBlock(0);  // publishes the values for saving and for the editor
    hostParameters.publishPlayed();
    reportParameters(out);
    askToMarkDirty();
    engine.release();
}

// A change is played once the block takes its value as the host's (clap_events.cpp).
void ClapInstrument::post(const plugin::KnobEdit& edit) {
    // expect comes before the edit is queued; otherwise the block could play the change before it
    // was announced. It is given the listed value, which playEditorEdits computes in the same way
    // from the same edit.
    if (edit.kind == plugin::KnobEdit::Kind::Change && edit.address.isSound())
        hostParameters.expect(edit.address, edit.change,
                              plugin::listedValue(edit.address.sound(), edit.value));
    edits.post(edit);
}

bool ClapInstrument::parameterValue(clap_id id, double& value) const {
    return plugin::currentValue(core, addressOf(id), value);
}

}  // namespace clap
