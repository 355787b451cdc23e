// libFuzzer target for the CLAP plugin's event input: two process calls over fuzzed event lists.
// The input's first bytes choose the sample rate, the two block sizes and whether the first event
// also stands as the block's transport; the rest is records of one length byte and that many
// bytes, each an event as the host hands it over, in a heap block of exactly its bytes (at least
// a header's, as every CLAP host's list gives), so any read past an event's declared size is
// caught. Every block must finish with finite output.
#include <clap/events.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "clap/clap_instrument.h"

namespace {

constexpr std::size_t kHead = 6;
constexpr std::uint32_t kMaxFrames = 1024;
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

struct EventList {
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    std::vector<const clap_event_header_t*> events;
    std::vector<std::size_t> lengths;  // each event's bytes
};

std::uint32_t listSize(const clap_input_events_t* list) {
    return std::uint32_t(static_cast<const EventList*>(list->ctx)->events.size());
}

const clap_event_header_t* listGet(const clap_input_events_t* list, std::uint32_t index) {
    const auto& events = static_cast<const EventList*>(list->ctx)->events;
    return index < events.size() ? events[index] : nullptr;
}

bool acceptAll(const clap_output_events_t*, const clap_event_header_t* event) {
    if (event == nullptr || event->size < sizeof(clap_event_header_t)) __builtin_trap();
    return true;
}

void checkFinite(const std::vector<float>& samples, std::uint32_t frames) {
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (!std::isfinite(samples[i])) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHead) return 0;
    static const clap_plugin_descriptor_t descriptor = {
        CLAP_VERSION_INIT, "fuzz", "fuzz", "", "", "", "", "1", "", nullptr};
    static const clap_host_t host = {CLAP_VERSION_INIT, nullptr, "fuzz",  "",     "", "1",
                                     nullptr,           nullptr, nullptr, nullptr};
    static std::vector<float> left(kMaxFrames);
    static std::vector<float> right(kMaxFrames);
    const double rate = kRates[data[0] % 3];
    const std::uint32_t blocks[2] = {(data[1] | data[2] << 8) % (kMaxFrames + 1u),
                                     (data[3] | data[4] << 8) % (kMaxFrames + 1u)};
    const bool firstIsTransport = (data[5] & 1) != 0;

    // Records, half of them for each block.
    EventList lists[2];
    std::size_t at = kHead;
    int record = 0;
    while (at < size) {
        const std::size_t length = data[at++];
        const std::size_t taken = std::min(length, size - at);
        const std::size_t bytes = std::max(taken, sizeof(clap_event_header_t));
        auto block = std::make_unique<std::uint8_t[]>(bytes);
        std::memset(block.get(), 0, bytes);
        std::memcpy(block.get(), data + at, taken);
        // A header's size is the host's word on its event's bytes, which a plugin cannot check:
        // it may claim less than the block, never more.
        auto* header = reinterpret_cast<clap_event_header_t*>(block.get());
        if (header->size > bytes) header->size = static_cast<std::uint32_t>(bytes);
        at += taken;
        EventList& list = lists[record++ % 2];
        list.events.push_back(reinterpret_cast<const clap_event_header_t*>(block.get()));
        list.blocks.push_back(std::move(block));
        list.lengths.push_back(bytes);
    }

    const clap_plugin_t* clap = (new clap::ClapInstrument(&host, &descriptor))->clapPlugin();
    if (!clap->init(clap) || !clap->activate(clap, rate, 1, kMaxFrames)) __builtin_trap();
    for (int b = 0; b < 2; ++b) {
        const clap_input_events_t in = {&lists[b], listSize, listGet};
        const clap_output_events_t out = {nullptr, acceptAll};
        float* channels[2] = {left.data(), right.data()};
        clap_audio_buffer_t output = {channels, nullptr, 2, 0, 0};
        clap_process_t process = {};
        process.frames_count = blocks[b];
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
        process.in_events = &in;
        process.out_events = &out;
        // The transport as a whole struct only: the host's own, never a short event.
        clap_event_transport_t transport = {};
        if (firstIsTransport && !lists[b].events.empty() &&
            lists[b].lengths[0] >= sizeof transport) {
            std::memcpy(&transport, lists[b].events[0], sizeof transport);
            process.transport = &transport;
        }
        if (clap->process(clap, &process) != CLAP_PROCESS_CONTINUE) __builtin_trap();
        checkFinite(left, blocks[b]);
        checkFinite(right, blocks[b]);
    }
    clap->destroy(clap);
    return 0;
}
