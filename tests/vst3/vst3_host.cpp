/*
 * Stands in for a DAW: it loads the plugin's shared object, drives one instance through the VST3 C
 * ABI and collects the sound it makes. Notes and parameter points wait in two lists sorted by
 * absolute frame; each run of a block moves the due ones into temporary host objects, calls
 * process and appends the output. The host objects are plain structs whose first member points to
 * a function table, so their addresses can be passed as interface pointers. State travels through
 * an in-memory stream of the same kind. An instance needs the library loaded first, then
 * initialisation, setup and activation in that order, and undoes them on destruction.
 */
#include "tests/vst3/vst3_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "tests/allocation_counter.h"

namespace vst3test {

namespace {

constexpr v3_tuid kClassId = V3_ID(0x4B656C6F, 0x2D56412D, 0x56535433, 0x496E7374);

// The host's objects: each begins with its table's address, as the ABI has it. Their lifetimes
// are the tests' own, so references are not counted.
std::uint32_t V3_API noCount(void*) {
    // The answer stays 1 however often the plugin takes or drops a reference, so nothing here is
    // ever freed by the plugin.
    return 1;
}

// Used by the lists, queues and streams, which answer no query, not even for their own interface.
// The pointer is cleared so that a caller ignoring the result does not keep an old value.
v3_result V3_API noInterface(void*, const v3_tuid, void** object) {
    *object = nullptr;
    return V3_NO_INTERFACE;
}

// The host context the component is initialised with.
struct HostApplication {
    const v3_host_application_cpp* table;
};

// Both ids get the same pointer, since the host application's table begins with the base
// interface's three functions.
v3_result V3_API hostQuery(void* self, const v3_tuid iid, void** object) {
    const bool ours =
        v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_host_application_iid);
    *object = ours ? self : nullptr;
    return ours ? V3_OK : V3_NO_INTERFACE;
}

v3_result V3_API hostName(void*, v3_str_128 name) {
    const char* text = "test host";
    for (int i = 0;; ++i) {
        name[i] = text[i];
        // The test comes after the copy so that the terminating zero is written too: 9 characters
        // and the zero fill 10 of the 128 units.
        if (text[i] == 0) break;
    }
    return V3_OK;
}

v3_result V3_API hostCreate(void*, v3_tuid, v3_tuid, void** object) {
    *object = nullptr;
    return V3_NOT_IMPLEMENTED;
}

// The entries must stay in the ABI's order, base functions first, because the plugin calls them by
// their position in the table.
const v3_host_application_cpp kHostTable = {{hostQuery, noCount, noCount}, {hostName, hostCreate}};
// Static, so a plugin that keeps the context pointer after initialize can still use it for as long
// as any instance lives.
HostApplication hostApplication = {&kHostTable};

// One block's events.
struct EventList {
    // Must stay the first member: the plugin reads the table's address from the object's own
    // address.
    const v3_event_list_cpp* table;
    std::vector<v3_event> events;
};

std::uint32_t V3_API eventCount(void* self) {
    return std::uint32_t(static_cast<EventList*>(self)->events.size());
}

v3_result V3_API getEvent(void* self, std::int32_t index, v3_event* event) {
    const auto& events = static_cast<EventList*>(self)->events;
    if (index < 0 || std::size_t(index) >= events.size()) return V3_INVALID_ARG;
    *event = events[std::size_t(index)];
    return V3_OK;
}

// The list is input only, so a plugin that tries to add an event is refused.
v3_result V3_API addEvent(void*, v3_event*) {
    return V3_NOT_IMPLEMENTED;
}

const v3_event_list_cpp kEventListTable = {{noInterface, noCount, noCount},
                                           {eventCount, getEvent, addEvent}};

// One block's parameter points, a queue for each parameter.
struct Queue {
    const v3_param_value_queue_cpp* table;
    v3_param_id id;
    // Offset in frames from the block's start, then the normalised value. Offsets ascend because
    // run() fills the queue from points sorted by frame.
    std::vector<std::pair<std::int32_t, double>> points;
};

v3_param_id V3_API queueId(void* self) {
    return static_cast<Queue*>(self)->id;
}

std::int32_t V3_API pointCount(void* self) {
    return std::int32_t(static_cast<Queue*>(self)->points.size());
}

v3_result V3_API getPoint(void* self, std::int32_t index, std::int32_t* offset, double* value) {
    const auto& points = static_cast<Queue*>(self)->points;
    if (index < 0 || std::size_t(index) >= points.size()) return V3_INVALID_ARG;
    *offset = points[std::size_t(index)].first;
    *value = points[std::size_t(index)].second;
    return V3_OK;
}

v3_result V3_API addPoint(void*, std::int32_t, double, std::int32_t*) {
    return V3_NOT_IMPLEMENTED;
}

const v3_param_value_queue_cpp kQueueTable = {{noInterface, noCount, noCount},
                                              {queueId, pointCount, getPoint, addPoint}};

struct Changes {
    const v3_param_changes_cpp* table;
    std::vector<Queue> queues;
};

std::int32_t V3_API queueCount(void* self) {
    return std::int32_t(static_cast<Changes*>(self)->queues.size());
}

v3_param_value_queue** V3_API queueAt(void* self, std::int32_t index) {
    auto& queues = static_cast<Changes*>(self)->queues;
    if (index < 0 || std::size_t(index) >= queues.size()) return nullptr;
    // The pointer leads into the vector's storage, so no queue may be added while the plugin holds
    // it. run() has finished filling the vector before it calls process.
    return reinterpret_cast<v3_param_value_queue**>(&queues[std::size_t(index)]);
}

v3_param_value_queue** V3_API addQueue(void*, v3_param_id*, std::int32_t*) {
    return nullptr;
}

const v3_param_changes_cpp kChangesTable = {{noInterface, noCount, noCount},
                                            {queueCount, queueAt, addQueue}};

// A stream in memory that hands over at most `chunk` bytes a read.
struct Stream {
    const void* table;
    std::string text;
    // The read position only: writes append to the text and leave it where it is.
    std::size_t at = 0;
    std::int32_t chunk = std::numeric_limits<std::int32_t>::max();
};

v3_result V3_API streamRead(void* self, void* buffer, std::int32_t size, std::int32_t* got) {
    auto& in = *static_cast<Stream*>(self);
    // The smallest of the size asked for (a negative one counts as 0), the chunk and what is left.
    // With 10 bytes of text, position 8, a chunk of 4 and 6 bytes asked, the read gives 2. The
    // next one gives 0 and still V3_OK, so the end shows in the count and not in the result.
    const std::size_t count =
        std::min({std::size_t(std::max(size, 0)), std::size_t(in.chunk), in.text.size() - in.at});
    std::memcpy(buffer, in.text.data() + in.at, count);
    in.at += count;
    if (got != nullptr) *got = std::int32_t(count);
    return V3_OK;
}

// The chunk limit does not apply here: each write is taken whole.
v3_result V3_API streamWrite(void* self, void* buffer, std::int32_t size, std::int32_t* put) {
    static_cast<Stream*>(self)->text.append(static_cast<const char*>(buffer), std::size_t(size));
    if (put != nullptr) *put = size;
    return V3_OK;
}

v3_result V3_API streamSeek(void*, std::int64_t, std::int32_t, std::int64_t*) {
    return V3_NOT_IMPLEMENTED;
}

v3_result V3_API streamTell(void* self, std::int64_t* at) {
    *at = std::int64_t(static_cast<Stream*>(self)->at);
    return V3_OK;
}

// Joins the base functions and the stream's own into one contiguous table, in the order in which
// the plugin expects them.
struct StreamTable {
    v3_funknown unknown;
    v3_bstream stream;
};
const StreamTable kStreamTable = {{noInterface, noCount, noCount},
                                  {streamRead, streamWrite, streamSeek, streamTell}};

// A Stream has no table until it passes through here, so it must not be handed to the plugin any
// other way. The pointer is good only while the Stream lives.
v3_bstream** asStream(Stream& stream) {
    stream.table = &kStreamTable;
    return reinterpret_cast<v3_bstream**>(&stream);
}

// Takes one char for each 16-bit unit, which is enough for ASCII titles. The bound of 128 ends the
// loop for a title that fills its array without a zero.
std::string utf8(const std::int16_t* text) {
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out.push_back(char(text[i]));
    return out;
}

}  // namespace

Vst3Library::Vst3Library() {
    // RTLD_NOW resolves every symbol at once, so an unresolved function fails here and not in the
    // middle of a test.
    handle = dlopen(KELO_VST3_FILE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    auto* entry = reinterpret_cast<bool (*)(void*)>(symbol("ModuleEntry"));
    using GetFactory = v3_plugin_factory** (*)();
    auto* get = reinterpret_cast<GetFactory>(symbol("GetPluginFactory"));
    // The entry function runs only when both symbols were found, and it has to succeed before the
    // factory is fetched.
    if (entry == nullptr || get == nullptr || !entry(handle))
        throw std::runtime_error("the module's exports are missing");
    pluginFactory = get();
}

Vst3Library::~Vst3Library() {
    // Has to come before dlclose, which may unmap the code it calls.
    if (auto* exit = reinterpret_cast<bool (*)()>(symbol("ModuleExit"))) exit();
    dlclose(handle);
}

void* Vst3Library::symbol(const char* name) const {
    return dlsym(handle, name);
}

Vst3Library& library() {
    // Loaded at the first call and unloaded at program exit. If the constructor throws, the next
    // call tries again.
    static Vst3Library loaded;
    return loaded;
}

void classId(v3_tuid id) {
    // The size is taken from the type, because the array parameter is really a pointer and its own
    // sizeof would be the pointer's.
    std::memcpy(id, kClassId, sizeof(v3_tuid));
}

Instance::Instance(double sampleRate) : outLeft(kMaxBlock), outRight(kMaxBlock) {
    const v3_plugin_factory_cpp& factory = library().table();
    void* made = nullptr;
    if (factory.v1.create_instance(library().factory(), kClassId, v3_component_iid, &made) !=
            V3_OK ||
        made == nullptr) {
        throw std::runtime_error("no component");
    }
    componentObject = static_cast<v3_component**>(made);
    auto* context = reinterpret_cast<v3_funknown**>(&hostApplication);
    if (componentTable().base.initialize(componentObject, context) != V3_OK)
        throw std::runtime_error("initialize");
    void* asked = nullptr;
    if (componentTable().query_interface(componentObject, v3_audio_processor_iid, &asked) != V3_OK)
        throw std::runtime_error("no processor");
    processorObject = static_cast<v3_audio_processor**>(asked);
    // The controller is asked of the component itself, so both are expected to come from one
    // object and no second class is created.
    if (componentTable().query_interface(componentObject, v3_edit_controller_iid, &asked) != V3_OK)
        throw std::runtime_error("no controller");
    controllerObject = static_cast<v3_edit_controller**>(asked);
    controllerTable().base.initialize(controllerObject, context);

    // Must precede activation. kMaxBlock is the largest block promised to the plugin; run() clamps
    // to it and the output buffers have that size.
    v3_process_setup setup = {V3_REALTIME, V3_SAMPLE_32, kMaxBlock, sampleRate};
    if (processorTable().proc.setup_processing(processorObject, &setup) != V3_OK)
        throw std::runtime_error("setup_processing");
    if (componentTable().comp.set_active(componentObject, 1) != V3_OK)
        throw std::runtime_error("set_active");
    processorTable().proc.set_processing(processorObject, 1);
}

// Undoes the constructor in reverse: processing stops, then activation, then both parts terminate.
// The three unrefs give back the references from create_instance and the two queries, the
// component's last.
Instance::~Instance() {
    processorTable().proc.set_processing(processorObject, 0);
    componentTable().comp.set_active(componentObject, 0);
    controllerTable().base.terminate(controllerObject);
    componentTable().base.terminate(componentObject);
    controllerTable().unref(controllerObject);
    processorTable().unref(processorObject);
    componentTable().unref(componentObject);
}

// Keeps the list sorted by frame, which lets run() take the due events as a prefix. Any sample
// offset already in the event is overwritten there.
void Instance::event(std::uint64_t frame, const v3_event& event) {
    // Later events at the same frame stay after earlier ones.
    const auto at = std::upper_bound(pending.begin(), pending.end(), frame,
                                     [](std::uint64_t f, const Pending& p) { return f < p.frame; });
    pending.insert(at, {frame, event});
}

void Instance::noteOn(std::uint64_t frame, int key, float velocity) {
    v3_event note = {};
    note.type = V3_EVENT_NOTE_ON;
    // The key is not checked against 0..127, so tests can send pitches out of range.
    note.note_on.pitch = std::int16_t(key);
    note.note_on.velocity = velocity;
    // -1 means the host gives no note id, which leaves the pitch to match a note off with its note
    // on.
    note.note_on.note_id = -1;
    event(frame, note);
}

void Instance::noteOff(std::uint64_t frame, int key) {
    v3_event note = {};
    note.type = V3_EVENT_NOTE_OFF;
    note.note_off.pitch = std::int16_t(key);
    note.note_off.note_id = -1;
    event(frame, note);
}

void Instance::parameter(std::uint64_t frame, v3_param_id id, double normalised) {
    const auto at = std::upper_bound(points.begin(), points.end(), frame,
                                     [](std::uint64_t f, const Point& p) { return f < p.frame; });
    points.insert(at, {frame, id, normalised});
}

// An unknown name is not refused here: its point is queued under 0xFFFFFFFF, so callers that care
// check idOf() first.
void Instance::set(std::uint64_t frame, const std::string& name, double plain) {
    const v3_param_id id = idOf(name);
    parameter(frame, id,
              controllerTable().ctrl.plain_parameter_to_normalised(controller(), id, plain));
}

v3_result Instance::run(std::int32_t frames) {
    frames = std::clamp(frames, 0, kMaxBlock);
    const std::uint64_t end = played + std::uint64_t(frames);
    EventList list = {&kEventListTable, {}};
    auto due = pending.begin();
    for (; due != pending.end() && due->frame < end; ++due) {
        v3_event event = due->event;
        // An event from before this block is moved to its first frame. With 256 frames played and
        // a block of 256, frame 300 gets offset 44, frame 100 gets 0, and frame 512 waits for the
        // next block.
        event.sample_offset = std::int32_t(std::max(due->frame, played) - played);
        list.events.push_back(event);
    }
    pending.erase(pending.begin(), due);
    Changes changes = {&kChangesTable, {}};
    auto point = points.begin();
    for (; point != points.end() && point->frame < end; ++point) {
        // One queue for each id, in order of first appearance: points A at 5, B at 7 and A at 9
        // become a queue A with 5 and 9 and a queue B with 7.
        auto queue = std::find_if(changes.queues.begin(), changes.queues.end(),
                                  [&](const Queue& q) { return q.id == point->id; });
        if (queue == changes.queues.end())
            queue = changes.queues.insert(changes.queues.end(), {&kQueueTable, point->id, {}});
        queue->points.push_back(
            {std::int32_t(std::max(point->frame, played) - played), point->value});
    }
    points.erase(points.begin(), point);

    std::optional<v3_process_context> context;
    // Asked with the block's first frame, before played moves on. The local optional keeps the
    // context alive through process.
    if (contextAt) context = contextAt(played);
    float* channels[2] = {outLeft.data(), outRight.data()};
    v3_audio_bus_buffers output = {};
    output.num_channels = 2;
    output.channel_buffers_32 = channels;
    auto* events = reinterpret_cast<v3_event_list**>(&list);
    auto* parameters = reinterpret_cast<v3_param_changes**>(&changes);
    v3_process_data data = {};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = frames;
    data.num_output_buses = 1;
    data.outputs = &output;
    data.input_params = parameters;
    data.input_events = events;
    data.ctx = context ? &*context : nullptr;

    // Counting is switched on around process alone, so the vectors built above and the appending
    // below do not show up in the plugin's figure.
    const std::size_t before = probe::countedAllocations();
    probe::countAllocationsOnThisThread(true);
    const v3_result result = processorTable().proc.process(processorObject, &data);
    probe::countAllocationsOnThisThread(false);
    processAllocations += probe::countedAllocations() - before;

    // Appended whatever process returned, and time moves on too, so an index into left or right
    // remains the absolute frame.
    left.insert(left.end(), outLeft.begin(), outLeft.begin() + frames);
    right.insert(right.end(), outRight.begin(), outRight.begin() + frames);
    played = end;
    return result;
}

// The last block is whatever remains: 600 frames in blocks of 256 run as 256, 256 and 88.
// blockSize must lie between 1 and kMaxBlock, since 0 would never finish and run() would cut a
// larger block short.
void Instance::play(std::uint64_t frames, std::int32_t blockSize) {
    while (frames > 0) {
        const auto block = std::int32_t(std::min<std::uint64_t>(frames, std::uint64_t(blockSize)));
        run(block);
        frames -= std::uint64_t(block);
    }
}

v3_param_id Instance::idOf(const std::string& name) const {
    const auto& ctrl = controllerTable().ctrl;
    for (std::int32_t i = 0; i < ctrl.get_parameter_count(controller()); ++i) {
        v3_param_info info;
        // The info is read only after a successful call. Titles must match exactly, and the first
        // match wins.
        if (ctrl.get_parameter_info(controller(), i, &info) == V3_OK && name == utf8(info.title))
            return info.param_id;
    }
    return 0xFFFFFFFF;
}

double Instance::value(const std::string& name) const {
    const auto& ctrl = controllerTable().ctrl;
    const v3_param_id id = idOf(name);
    return ctrl.normalised_parameter_to_plain(controller(), id,
                                              ctrl.get_parameter_normalised(controller(), id));
}

std::string Instance::saveState() const {
    Stream stream;
    // A failure comes back as a marker text instead of an exception, so it shows up when a test
    // compares states.
    if (componentTable().comp.get_state(component(), asStream(stream)) != V3_OK)
        return "<save failed>";
    return stream.text;
}

v3_result Instance::loadState(const std::string& text, std::int32_t chunk) {
    Stream stream;
    stream.text = text;
    // A chunk smaller than the state makes the plugin read repeatedly; with 1 it gets a single
    // byte a call.
    stream.chunk = chunk;
    return componentTable().comp.set_state(component(), asStream(stream));
}

v3_result Instance::loadControllerState(const std::string& text, std::int32_t chunk) {
    Stream stream;
    stream.text = text;
    stream.chunk = chunk;
    return controllerTable().ctrl.set_component_state(controller(), asStream(stream));
}

v3_process_context songContext(double sampleRate, std::uint64_t frame, double tempo, bool playing) {
    v3_process_context context = {};
    context.state = V3_PROCESS_CTX_PROJECT_TIME_VALID | V3_PROCESS_CTX_BAR_POSITION_VALID |
                    V3_PROCESS_CTX_TEMPO_VALID | V3_PROCESS_CTX_TIME_SIG_VALID;
    if (playing) context.state |= V3_PROCESS_CTX_PLAYING;
    context.sample_rate = sampleRate;
    context.project_time_in_samples = std::int64_t(frame);
    // At 48000 Hz and tempo 120, frame 120000 is 2.5 seconds or 5 quarters, and the bar then began
    // at quarter 4. The 4 in the bar's formula belongs to the 4/4 signature set below, so they
    // must change together.
    context.project_time_quarters = double(frame) * tempo / 60.0 / sampleRate;
    context.bar_position_quarters = std::floor(context.project_time_quarters / 4.0) * 4.0;
    context.bpm = tempo;
    context.time_sig_numerator = 4;
    context.time_sig_denom = 4;
    return context;
}

}  // namespace vst3test
