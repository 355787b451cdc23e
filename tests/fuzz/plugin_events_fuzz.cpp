// libFuzzer target for the plugin's event input: a whole run() over a fuzzed atom sequence. The
// input's first bytes choose the sample rate, two block sizes and how the host hands the buffer
// over; the rest is the sequence's body (its unit and padding words, then events). The sequence
// sits in a heap block of exactly its bytes, the size the plugin is told, so any read past it is
// caught. Every block must finish with finite output, and the plugin's reports on its notification
// output must stay inside the room the host gave (a heap block of exactly that size).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "lv2/lv2_instrument.h"
#include "lv2/port_numbers.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

constexpr std::size_t kHead = 6;
// Blocks of up to 1024 frames: several of the plugin's 256-frame chunks and, at a fast host
// tempo, several sequencer steps, while the fuzzer still tries many inputs a second.
constexpr std::uint32_t kMaxFrames = 1024;
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

void checkFinite(const std::vector<float>& samples, std::uint32_t frames) {
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (!std::isfinite(samples[i])) __builtin_trap();
    }
}

// The notification output as a host hands it over: the room after the header in the header.
constexpr std::uint32_t kNotifyBytes = 1024;

void offerRoom(std::uint8_t* notify) {
    const LV2_Atom room = {kNotifyBytes - static_cast<std::uint32_t>(sizeof(LV2_Atom)), 0};
    std::memcpy(notify, &room, sizeof room);
}

void checkReport(const std::uint8_t* notify) {
    LV2_Atom written;
    std::memcpy(&written, notify, sizeof written);
    if (std::uint64_t(written.size) + sizeof written > kNotifyBytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHead) return 0;
    static fuzzhost::UridMap uris;
    static std::vector<float> left(kMaxFrames);
    static std::vector<float> right(kMaxFrames);
    const double rate = kRates[data[0] % 3];
    const std::uint32_t first = (data[1] | data[2] << 8) % (kMaxFrames + 1);
    const std::uint32_t second = (data[3] | data[4] << 8) % (kMaxFrames + 1);
    const bool claimsMore = (data[5] & 1) != 0;  // a size beyond the buffer, as a broken host's
    const std::size_t offset = (data[5] & 2) != 0 ? 4 : 0;  // aligned to 4 bytes only

    const std::size_t body = size - kHead;
    const std::size_t bytes = sizeof(LV2_Atom) + body;
    auto block = std::make_unique<std::uint8_t[]>(offset + bytes);
    const LV2_Atom header = {claimsMore ? 0xFFFFFFF0u : static_cast<std::uint32_t>(body),
                             uris.id(LV2_ATOM__Sequence)};
    std::memcpy(block.get() + offset, &header, sizeof header);
    std::memcpy(block.get() + offset + sizeof header, data + kHead, body);

    auto instance =
        std::make_unique<lv2::Lv2Instrument>(rate, uris.map(), static_cast<std::uint32_t>(bytes));
    instance->connectPort(lv2::kEventsPort, block.get() + offset);
    instance->connectPort(lv2::kLeftOutPort, left.data());
    instance->connectPort(lv2::kRightOutPort, right.data());
    auto notify = std::make_unique<std::uint8_t[]>(kNotifyBytes);
    instance->connectPort(lv2::kNotifyPort, notify.get());
    // A new instance is as activate() leaves one.
    offerRoom(notify.get());
    instance->run(first);
    checkFinite(left, first);
    checkFinite(right, first);
    checkReport(notify.get());

    // The next block has no events: the transport the first one set carries on.
    const LV2_Atom_Sequence empty = {{sizeof(LV2_Atom_Sequence_Body), header.type}, {0, 0}};
    instance->connectPort(lv2::kEventsPort, const_cast<LV2_Atom_Sequence*>(&empty));
    offerRoom(notify.get());
    instance->run(second);
    checkFinite(left, second);
    checkFinite(right, second);
    checkReport(notify.get());
    return 0;
}
