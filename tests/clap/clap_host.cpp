/*
 * Plays the host's part for a CLAP plugin loaded from a shared library, so that tests can drive it
 * without a real host. The library is opened once and shared, and an instance hands the plugin a
 * host table whose callbacks find their way back to that instance through host_data. Events are
 * queued at absolute frames, handed over by the block that covers them or by a flush, and the
 * audio and parameter events that come back are collected on the instance. Requests from the
 * plugin are counted or noted, and its main-thread callback and timers run only when a test ticks
 * them.
 */
#include "tests/clap/clap_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "tests/allocation_counter.h"

namespace claptest {

namespace {

// An id that matches nothing gets null, which tells the plugin that the host lacks the extension.
// With offerTimers false the timer id falls through to that same null, so a test can play a host
// without timers.
const void* hostExtension(const clap_host_t* host, const char* id) {
    const auto* instance = static_cast<const Instance*>(host->host_data);
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return instance->hostParamsExtension();
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 && instance->offerTimers)
        return instance->hostTimersExtension();
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return instance->hostGuiExtension();
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return instance->hostStateExtension();
    return nullptr;
}

void noRequest(const clap_host_t*) {}

// Stands in both as the host's request_process and as the params extension's request_flush, so
// flushRequests is the sum of the two.
void countRequest(const clap_host_t* host) {
    ++static_cast<Instance*>(host->host_data)->flushRequests;
}

// Only raises a flag, since the plugin may ask from inside another call; tickTimers later makes
// the main-thread call.
void requestCallback(const clap_host_t* host) {
    static_cast<Instance*>(host->host_data)->callbackRequested = true;
}

void markDirty(const clap_host_t* host) {
    ++static_cast<Instance*>(host->host_data)->dirtyMarks;
}

// The events of one block, in time order, as the plugin reads them.
struct EventList {
    // Borrowed pointers: the caller keeps the event bytes alive until the plugin's call has
    // returned.
    std::vector<const clap_event_header_t*> events;
};

std::uint32_t listSize(const clap_input_events_t* list) {
    return std::uint32_t(static_cast<const EventList*>(list->ctx)->events.size());
}

const clap_event_header_t* listGet(const clap_input_events_t* list, std::uint32_t index) {
    const auto& events = static_cast<const EventList*>(list->ctx)->events;
    return index < events.size() ? events[index] : nullptr;
}

// The lists of reports and of every parameter event, behind an output list's context.
struct OutputLists {
    std::vector<Report>* reports;
    std::vector<OutputEvent>* outputs;
};

// Accepts whatever the plugin sends, and answers true even for events it drops. A parameter value
// goes into both lists, a gesture's begin or end only into outputs, with 0.0 in place of a value.
// The declared size is checked before the copy, so a truncated event is not read past its end.
bool pushReport(const clap_output_events_t* list, const clap_event_header_t* event) {
    const auto& lists = *static_cast<const OutputLists*>(list->ctx);
    if (event->space_id != CLAP_CORE_EVENT_SPACE_ID) return true;
    if (event->type == CLAP_EVENT_PARAM_VALUE && event->size >= sizeof(clap_event_param_value_t)) {
        clap_event_param_value_t value;
        std::memcpy(&value, event, sizeof value);
        lists.reports->push_back({value.param_id, value.value});
        lists.outputs->push_back({event->type, value.param_id, value.value});
    } else if ((event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                event->type == CLAP_EVENT_PARAM_GESTURE_END) &&
               event->size >= sizeof(clap_event_param_gesture_t)) {
        clap_event_param_gesture_t gesture;
        std::memcpy(&gesture, event, sizeof gesture);
        lists.outputs->push_back({event->type, gesture.param_id, 0.0});
    }
    return true;
}

// The id is written through the pointer and kept with the period; the period is not acted on here,
// as tickTimers decides when a timer fires. A null id is refused before anything is recorded.
bool registerTimer(const clap_host_t* host, std::uint32_t period, clap_id* id) {
    auto* instance = static_cast<Instance*>(host->host_data);
    if (id == nullptr) return false;
    *id = clap_id(instance->timers.size() + 1000);
    instance->timers.push_back({*id, period});
    return true;
}

bool unregisterTimer(const clap_host_t* host, clap_id id) {
    auto& timers = static_cast<Instance*>(host->host_data)->timers;
    const auto found =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.id == id; });
    if (found == timers.end()) return false;
    timers.erase(found);
    return true;
}

void resizeHintsChanged(const clap_host_t*) {}

// Records the wanted size and then refuses, so a test sees the request while the plugin has to
// cope with a host that won't resize.
bool requestResize(const clap_host_t* host, std::uint32_t width, std::uint32_t height) {
    static_cast<Instance*>(host->host_data)->resizeRequests.emplace_back(width, height);
    return false;
}

bool requestShowOrHide(const clap_host_t*) {
    return false;
}

void guiClosed(const clap_host_t*, bool) {}

struct OutStream {
    std::string text;
};

// Takes the whole buffer in one go and reports it all as written, so a save never meets a partial
// write here.
std::int64_t writeStream(const clap_ostream_t* stream, const void* buffer, std::uint64_t size) {
    static_cast<OutStream*>(stream->ctx)->text.append(static_cast<const char*>(buffer), size);
    return std::int64_t(size);
}

// The text is borrowed and must outlive the load; at is the read position, and chunk caps what a
// single read returns.
struct InStream {
    const std::string* text;
    std::size_t at;
    std::uint64_t chunk;
};

// Gives the least of what was asked, the chunk and what is left, to make the plugin cope with
// short reads. With 10 bytes of text, a chunk of 4 and a large buffer, the reads return 4, 4, 2
// and then 0, which marks the end of the stream.
std::int64_t readStream(const clap_istream_t* stream, void* buffer, std::uint64_t size) {
    auto& in = *static_cast<InStream*>(stream->ctx);
    const std::uint64_t count = std::min<std::uint64_t>({size, in.chunk, in.text->size() - in.at});
    std::memcpy(buffer, in.text->data() + in.at, count);
    in.at += count;
    return std::int64_t(count);
}

void rescan(const clap_host_t* host, clap_param_rescan_flags flags) {
    auto* instance = static_cast<Instance*>(host->host_data);
    ++instance->rescans;
    // Flags pile up over all rescans, so a test sees every kind asked for so far, not just the
    // last.
    instance->rescanFlags |= flags;
}

void clearParameter(const clap_host_t*, clap_id, clap_param_clear_flags) {}

}  // namespace

ClapLibrary::ClapLibrary() {
    // RTLD_NOW resolves the symbols at once, so a missing one fails here and not in the middle of
    // a test; RTLD_LOCAL keeps the plugin's symbols from serving libraries loaded later.
    handle = dlopen(KELO_CLAP_FILE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    pluginEntry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
    // The entry's init has to succeed before get_factory may be called.
    if (pluginEntry == nullptr || !pluginEntry->init(KELO_CLAP_FILE))
        throw std::runtime_error("no clap_entry, or its init failed");
    pluginFactory =
        static_cast<const clap_plugin_factory_t*>(pluginEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (pluginFactory == nullptr) throw std::runtime_error("no plugin factory");
}

// deinit is code inside the library, so it has to run before dlclose may unmap it.
ClapLibrary::~ClapLibrary() {
    if (pluginEntry != nullptr) pluginEntry->deinit();
    if (handle != nullptr) dlclose(handle);
}

// Loaded on the first call and kept until the program exits, so instances share one init and one
// factory.
ClapLibrary& library() {
    static ClapLibrary shared;
    return shared;
}

// A flag is set only for what the test supplied; other fields stay zero with their flag clear, so
// the plugin can tell "not given" from zero. Beats are fixed point, scaled by CLAP_BEATTIME_FACTOR
// (2 to the 31st): 1.5 beats becomes 3221225472. The bar fields go only with a beat position, and
// the time signature needs both of its halves.
clap_event_transport_t transportEvent(const Transport& transport) {
    clap_event_transport_t event = {};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    if (transport.playing) event.flags |= CLAP_TRANSPORT_IS_PLAYING;
    if (transport.tempo) {
        event.flags |= CLAP_TRANSPORT_HAS_TEMPO;
        event.tempo = *transport.tempo;
    }
    if (transport.beats) {
        event.flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
        event.song_pos_beats = clap_beattime(std::llround(*transport.beats * CLAP_BEATTIME_FACTOR));
        event.bar_number = transport.bar.value_or(0);
        event.bar_start =
            clap_beattime(std::llround(transport.barStart.value_or(0.0) * CLAP_BEATTIME_FACTOR));
    }
    if (transport.beatsPerBar && transport.beatUnit) {
        event.flags |= CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        event.tsig_num = std::uint16_t(*transport.beatsPerBar);
        event.tsig_denom = std::uint16_t(*transport.beatUnit);
    }
    return event;
}

// The plugin keeps the address of host, and host_data is this object, so an instance must stay
// where it was built. The extension tables are filled before create_plugin and init, because the
// plugin may ask for them as early as init.
Instance::Instance(double sampleRate, bool activateNow) : outLeft(kMaxBlock), outRight(kMaxBlock) {
    host = {CLAP_VERSION_INIT, this,      "kelo test host", "kelo",         "", "1",
            hostExtension,     noRequest, countRequest,     requestCallback};
    hostParams = {rescan, clearParameter, countRequest};
    hostState = {markDirty};
    hostTimers = {registerTimer, unregisterTimer};
    hostGui = {resizeHintsChanged, requestResize, requestShowOrHide, requestShowOrHide, guiClosed};
    clapPlugin = library().factory()->create_plugin(library().factory(), &host, "io.kelo.kelo-va");
    if (clapPlugin == nullptr || !clapPlugin->init(clapPlugin))
        throw std::runtime_error("the plugin was not made");
    if (activateNow && !activate(sampleRate)) throw std::runtime_error("not activated");
}

// CLAP fixes this order: processing stops, then the plugin is deactivated, and only then may it be
// destroyed.
Instance::~Instance() {
    if (active) {
        clapPlugin->stop_processing(clapPlugin);
        clapPlugin->deactivate(clapPlugin);
    }
    clapPlugin->destroy(clapPlugin);
}

// An active plugin is first stopped and deactivated, so this also serves to change the sample rate
// in mid-test. Queued events and the played position are left alone. The promised block range, 1
// to kMaxBlock, is the one that run's clamp relies on.
bool Instance::activate(double sampleRate) {
    if (active) {
        clapPlugin->stop_processing(clapPlugin);
        clapPlugin->deactivate(clapPlugin);
        active = false;
    }
    if (!clapPlugin->activate(clapPlugin, sampleRate, 1, kMaxBlock)) return false;
    active = clapPlugin->start_processing(clapPlugin);
    return active;
}

// Copies the bytes, so callers may pass an event from their own stack.
void Instance::push(std::uint64_t frame, const void* event, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(event);
    raw(frame, std::vector<std::uint8_t>(bytes, bytes + size));
}

// Queues the bytes unchecked, so a test can send events whose size or type is malformed. pending
// stays sorted by frame, which run relies on to stop at the first event that isn't due.
void Instance::raw(std::uint64_t frame, std::vector<std::uint8_t> bytes) {
    // Later events at the same frame stay after earlier ones.
    const auto at = std::upper_bound(pending.begin(), pending.end(), frame,
                                     [](std::uint64_t f, const Pending& p) { return f < p.frame; });
    pending.insert(at, {frame, std::move(bytes)});
}

// The header's time is left 0 because run works it out from the queued frame. A note_id of -1
// means the note has no id, and port and channel stay 0.
void Instance::noteOn(std::uint64_t frame, int key, double velocity) {
    clap_event_note_t note = {};
    note.header = {sizeof note, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
    note.note_id = -1;
    note.key = std::int16_t(key);
    note.velocity = velocity;
    push(frame, &note, sizeof note);
}

void Instance::noteOff(std::uint64_t frame, int key) {
    clap_event_note_t note = {};
    note.header = {sizeof note, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_OFF, 0};
    note.note_id = -1;
    note.key = std::int16_t(key);
    push(frame, &note, sizeof note);
}

void Instance::midi(std::uint64_t frame, std::uint8_t status, std::uint8_t first,
                    std::uint8_t second) {
    clap_event_midi_t event = {};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    event.data[0] = status;
    event.data[1] = first;
    event.data[2] = second;
    push(frame, &event, sizeof event);
}

// The -1 in note, port, channel and key are CLAP's wildcards, so the value applies to the whole
// plugin and not to a single voice.
void Instance::parameter(std::uint64_t frame, clap_id id, double value) {
    clap_event_param_value_t event = {};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    push(frame, &event, sizeof event);
}

void Instance::transport(std::uint64_t frame, const Transport& transport) {
    const clap_event_transport_t event = transportEvent(transport);
    push(frame, &event, sizeof event);
}

// Unlike transport, which queues one event at a frame, this goes with each later block as it
// stands; the position does not advance by itself.
void Instance::blockTransport(const Transport& transport) {
    everyBlock = transportEvent(transport);
}

clap_process_status Instance::run(std::uint32_t frames) {
    // The output buffers hold kMaxBlock frames, which is also the most that activate promised the
    // plugin.
    frames = std::min(frames, kMaxBlock);
    // Each event is copied into a heap block of exactly its bytes, so a read past its declared
    // size is a read past the block.
    std::vector<std::unique_ptr<std::uint8_t[]>> copies;
    EventList list;
    auto due = pending.begin();
    // Takes the events before the block's end and turns their frames into offsets. With 512 frames
    // played and a block of 256, frame 600 gets time 88, frame 768 waits for the next block, and
    // an overdue frame 500 is raised to 512 and gets time 0.
    while (due != pending.end() && due->frame < played + frames) {
        auto copy = std::make_unique<std::uint8_t[]>(due->bytes.size());
        std::memcpy(copy.get(), due->bytes.data(), due->bytes.size());
        auto* header = reinterpret_cast<clap_event_header_t*>(copy.get());
        // An event shorter than a header has no complete time field, and writing one would run
        // past its heap block.
        if (due->bytes.size() >= sizeof(clap_event_header_t))
            header->time = std::uint32_t(std::max<std::uint64_t>(due->frame, played) - played);
        list.events.push_back(header);
        copies.push_back(std::move(copy));
        ++due;
    }
    pending.erase(pending.begin(), due);

    const clap_input_events_t in = {&list, listSize, listGet};
    OutputLists lists = {&reports, &outputs};
    const clap_output_events_t out = {&lists, pushReport};
    float* channels[2] = {outLeft.data(), outRight.data()};
    clap_audio_buffer_t output = {channels, nullptr, 2, 0, 0};
    clap_process_t process = {};
    process.steady_time = std::int64_t(played);
    process.frames_count = frames;
    process.transport = everyBlock ? &*everyBlock : nullptr;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = &in;
    process.out_events = &out;

    // Room is made before counting starts, so that pushReport's own push_back doesn't count as an
    // allocation by the plugin. It covers 64 entries per list and block.
    reports.reserve(reports.size() + 64);
    outputs.reserve(outputs.size() + 64);
    // Counting is on only around process, and the difference is added to a running total over all
    // blocks.
    const std::size_t before = probe::countedAllocations();
    probe::countAllocationsOnThisThread(true);
    const clap_process_status status = clapPlugin->process(clapPlugin, &process);
    probe::countAllocationsOnThisThread(false);
    processAllocations += probe::countedAllocations() - before;

    left.insert(left.end(), outLeft.begin(), outLeft.begin() + frames);
    right.insert(right.end(), outRight.begin(), outRight.begin() + frames);
    played += frames;
    return status;
}

// Hands over all that is queued, whatever its frame, without processing audio or moving played.
// Times stay as they were queued, since there is no block to offset them against.
void Instance::flush() {
    std::vector<std::unique_ptr<std::uint8_t[]>> copies;
    EventList list;
    for (const Pending& due : pending) {
        auto copy = std::make_unique<std::uint8_t[]>(due.bytes.size());
        std::memcpy(copy.get(), due.bytes.data(), due.bytes.size());
        list.events.push_back(reinterpret_cast<clap_event_header_t*>(copy.get()));
        copies.push_back(std::move(copy));
    }
    pending.clear();
    const clap_input_events_t in = {&list, listSize, listGet};
    OutputLists lists = {&reports, &outputs};
    const clap_output_events_t out = {&lists, pushReport};
    params()->flush(clapPlugin, &in, &out);
}

void Instance::tickTimers() {
    if (callbackRequested) {
        // Cleared before the call, so a request made from within on_main_thread survives until the
        // next tick.
        callbackRequested = false;
        clapPlugin->on_main_thread(clapPlugin);
    }
    // A copy: a tick may register or unregister timers.
    const std::vector<Timer> now = timers;
    const auto* support = extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    if (support == nullptr) return;
    for (const Timer& timer : now)
        support->on_timer(clapPlugin, timer.id);
}

// The last block takes the remainder: 1000 frames in blocks of 256 run as 256, 256, 256 and 232.
// blockSize must lie between 1 and kMaxBlock, since the count drops by the size asked for.
void Instance::play(std::uint64_t frames, std::uint32_t blockSize) {
    while (frames > 0) {
        const auto block = std::uint32_t(std::min<std::uint64_t>(frames, blockSize));
        run(block);
        frames -= block;
    }
}

// Asks the plugin for each parameter in turn and returns the first whose name matches exactly, or
// CLAP_INVALID_ID if none does.
clap_id Instance::idOf(const std::string& name) const {
    const clap_plugin_params_t* p = params();
    for (std::uint32_t i = 0; i < p->count(clapPlugin); ++i) {
        clap_param_info_t info;
        if (p->get_info(clapPlugin, i, &info) && name == info.name) return info.id;
    }
    return CLAP_INVALID_ID;
}

// NaN equals nothing, itself included, so a failed lookup can't pass for a real value in an
// equality check.
double Instance::value(const std::string& name) const {
    double result = 0.0;
    if (!params()->get_value(clapPlugin, idOf(name), &result))
        return std::numeric_limits<double>::quiet_NaN();
    return result;
}

// Failure gives a fixed marker text, which a test can tell apart from an empty state.
std::string Instance::saveState() const {
    OutStream text;
    const clap_ostream_t stream = {&text, writeStream};
    if (!state()->save(clapPlugin, &stream)) return "<save failed>";
    return text.text;
}

// A small chunk forces the plugin to gather the state over many reads; it must be at least 1, as a
// read of 0 bytes means the end.
bool Instance::loadState(const std::string& text, std::uint64_t chunk) {
    InStream in = {&text, 0, chunk};
    const clap_istream_t stream = {&in, readStream};
    return state()->load(clapPlugin, &stream);
}

}  // namespace claptest
