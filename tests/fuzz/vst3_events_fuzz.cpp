// libFuzzer target for the VST3 plugin's process: two blocks over fuzzed event lists, parameter
// changes and process contexts. The input's first bytes choose the sample rate and the two block
// sizes; the rest is records of a kind byte, a block byte and the record's bytes: an event
// (a v3_event's bytes as the host hands them over), a parameter point (an id byte, a 16-bit
// offset and the value's 8 bytes, NaN and the infinities included) or a context (a
// v3_process_context's bytes). Every block must finish with finite output.
#include <travesty/audio_processor.h>
#include <travesty/events.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "vst3/vst3_instrument.h"

namespace {

// Decodes one fuzz input into two blocks of host data and plays them in order through one newly
// made instrument, so what the first block leaves in it reaches the second. The event list,
// parameter queues and change list are plain structs that pose as host interfaces through
// hand-filled function tables. Decoding finishes before the first process call, so the vectors no
// longer grow while the instrument may hold pointers into them. A failed call, an index out of
// range or a non-finite sample traps, which libFuzzer reports as a crash.
constexpr std::size_t kHead = 5;
constexpr std::int32_t kMaxFrames = 1024;
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

// Serves as both ref and unref: the block owns these objects, so counting references must never
// free them.
std::uint32_t V3_API noCount(void*) {
    return 1;
}

v3_result V3_API noInterface(void*, const v3_tuid, void** object) {
    *object = nullptr;
    return V3_NO_INTERFACE;
}

struct EventList {
    // Must stay the first member: the interface pointer given to the plugin is this struct's
    // address, read as a pointer to a table pointer, and the same address comes back as self.
    const v3_event_list_cpp* table;
    std::vector<v3_event> events;
};

std::uint32_t V3_API eventCount(void* self) {
    return std::uint32_t(static_cast<EventList*>(self)->events.size());
}

v3_result V3_API getEvent(void* self, std::int32_t index, v3_event* event) {
    const auto& events = static_cast<EventList*>(self)->events;
    if (index < 0 || std::size_t(index) >= events.size()) __builtin_trap();  // asked past the count
    *event = events[std::size_t(index)];
    return V3_OK;
}

// The null entry is the list's add function; a plugin that called it would crash the run.
const v3_event_list_cpp kEventListTable = {{noInterface, noCount, noCount},
                                           {eventCount, getEvent, nullptr}};

struct Queue {
    const v3_param_value_queue_cpp* table;
    v3_param_id id;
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
    if (index < 0 || std::size_t(index) >= points.size()) __builtin_trap();
    *offset = points[std::size_t(index)].first;
    *value = points[std::size_t(index)].second;
    return V3_OK;
}

const v3_param_value_queue_cpp kQueueTable = {{noInterface, noCount, noCount},
                                              {queueId, pointCount, getPoint, nullptr}};

struct Changes {
    const v3_param_changes_cpp* table;
    std::vector<Queue> queues;
};

std::int32_t V3_API queueCount(void* self) {
    return std::int32_t(static_cast<Changes*>(self)->queues.size());
}

v3_param_value_queue** V3_API queueAt(void* self, std::int32_t index) {
    auto& queues = static_cast<Changes*>(self)->queues;
    if (index < 0 || std::size_t(index) >= queues.size()) __builtin_trap();
    // Points into the vector itself, so it holds only while no queue is added.
    return reinterpret_cast<v3_param_value_queue**>(&queues[std::size_t(index)]);
}

const v3_param_changes_cpp kChangesTable = {{noInterface, noCount, noCount},
                                            {queueCount, queueAt, nullptr}};

struct Block {
    EventList events{&kEventListTable, {}};
    Changes changes{&kChangesTable, {}};
    std::optional<v3_process_context> context;
};

// The record's bytes copied over a zeroed object, as far as the input reaches.
template <typename T>
T fromBytes(const std::uint8_t* data, std::size_t size) {
    // Zeroing first gives a cut-off record defined contents, and copying bytes avoids any
    // alignment demand on the input.
    T value;
    std::memset(&value, 0, sizeof value);
    std::memcpy(&value, data, std::min(size, sizeof value));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHead) return 0;
    static std::vector<float> left(kMaxFrames);
    static std::vector<float> right(kMaxFrames);
    const double rate = kRates[data[0] % 3];
    // Little-endian, with both ends of 0 to 1024 reachable: bytes 00 04 give 1024, while 01 04
    // give 1025, which wraps to an empty block.
    const std::int32_t frames[2] = {std::int32_t((data[1] | data[2] << 8) % (kMaxFrames + 1)),
                                    std::int32_t((data[3] | data[4] << 8) % (kMaxFrames + 1))};

    Block blocks[2];
    std::size_t at = kHead;
    // A record needs both its kind and block bytes; a single trailing byte is ignored.
    while (at + 2 <= size) {
        const std::uint8_t kind = data[at] % 3;
        Block& block = blocks[data[at + 1] & 1];
        at += 2;
        // Bytes remaining; inside the loop this hides the channel buffer of the same name.
        const std::size_t left = size - at;
        if (kind == 0) {
            block.events.events.push_back(fromBytes<v3_event>(data + at, left));
            at += std::min(left, sizeof(v3_event));
        } else if (kind == 1) {
            // One id byte, two offset bytes and eight value bytes. With 6 left, the value gets
            // three bytes and zeros for the rest.
            const std::size_t taken = std::min<std::size_t>(left, 11);
            const auto id = v3_param_id(taken > 0 ? data[at] : 0);
            // The signed cast lets offsets fall before the block as well as past its end: FF FF
            // becomes -1.
            const auto offset =
                std::int32_t(std::int16_t(taken > 2 ? data[at + 1] | data[at + 2] << 8 : 0));
            const double value = taken > 3 ? fromBytes<double>(data + at + 3, taken - 3) : 0.0;
            // One queue per id in each block; its points keep input order, so offsets may repeat
            // or run backwards.
            auto queue = std::find_if(block.changes.queues.begin(), block.changes.queues.end(),
                                      [id](const Queue& q) { return q.id == id; });
            if (queue == block.changes.queues.end()) {
                block.changes.queues.push_back({&kQueueTable, id, {}});
                // Adding a queue may move the vector's storage, so the iterator is taken afresh.
                queue = block.changes.queues.end() - 1;
            }
            queue->points.push_back({offset, value});
            at += taken;
        } else {
            // A later context record for the same block replaces the earlier one.
            block.context = fromBytes<v3_process_context>(data + at, left);
            at += std::min(left, sizeof(v3_process_context));
        }
    }

    auto* instrument = new vst3::Vst3Instrument();
    // The declared maximum matches the channel buffers' length and the largest block size decoded
    // above.
    const v3_process_setup setup = {V3_REALTIME, V3_SAMPLE_32, kMaxFrames, rate};
    if (!instrument->setup(setup) || instrument->setActive(true) != V3_OK) __builtin_trap();
    for (int b = 0; b < 2; ++b) {
        float* channels[2] = {left.data(), right.data()};
        v3_audio_bus_buffers output = {};
        output.num_channels = 2;
        output.channel_buffers_32 = channels;
        v3_process_data process = {};
        process.symbolic_sample_size = V3_SAMPLE_32;
        process.nframes = frames[b];
        process.num_output_buses = 1;
        process.outputs = &output;
        process.input_events = reinterpret_cast<v3_event_list**>(&blocks[b].events);
        process.input_params = reinterpret_cast<v3_param_changes**>(&blocks[b].changes);
        // Without a context record the plugin gets a null context.
        process.ctx = blocks[b].context ? &*blocks[b].context : nullptr;
        if (instrument->process(process) != V3_OK) __builtin_trap();
        for (std::int32_t i = 0; i < frames[b]; ++i) {
            if (!std::isfinite(left[std::size_t(i)]) || !std::isfinite(right[std::size_t(i)]))
                __builtin_trap();
        }
    }
    instrument->unref();
    return 0;
}
