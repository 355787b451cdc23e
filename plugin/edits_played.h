// Which of the editor's knob changes the instrument has played, for the editor's rule on a knob
// let go (editor/released_knobs.h). The editor numbers each change; its format says what the
// change gives the parameter, in the terms the format takes it in (a host's listed value, an LV2
// port's value); once the playing side takes that value of the parameter, the change counts as
// played from the end of that block, when the values it played are published. Lock-free: the
// numbers and values cross threads as atomics; the playing side never waits.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "audio/va_parameter.h"

namespace plugin {

class EditsPlayed {
public:
    // Any one thread: the editor's change `serial` (never 0) gives the parameter `value`.
    void expect(audio::VaParameter parameter, std::uint32_t serial, float value) {
        const int p = audio::parameterIndex(parameter);
        if (p < 0 || serial == 0) return;
        expected[p].store(std::uint64_t{serial} << 32 | std::bit_cast<std::uint32_t>(value),
                          std::memory_order_release);
    }
    // Real-time, on the playing side: the parameter takes this value.
    void took(audio::VaParameter parameter, float value) {
        const int p = audio::parameterIndex(parameter);
        if (p < 0) return;
        const std::uint64_t change = expected[p].load(std::memory_order_acquire);
        const auto serial = std::uint32_t(change >> 32);
        if (serial == 0 || std::bit_cast<float>(std::uint32_t(change)) != value) return;
        taken[p] = serial;
        anyTaken = true;
    }
    // Real-time, after the block's values were published: what was taken counts as played; true
    // when a change newly does.
    bool publish() {
        if (!anyTaken) return false;
        bool newer = false;
        for (int p = 0; p < audio::kParameterCount; ++p) {
            if (taken[p] == 0) continue;
            newer |= played[p].exchange(taken[p], std::memory_order_acq_rel) != taken[p];
            taken[p] = 0;
        }
        anyTaken = false;
        return newer;
    }
    // Any thread: the newest change of the parameter known to have played; 0 for none.
    std::uint32_t playedChange(audio::VaParameter parameter) const {
        const int p = audio::parameterIndex(parameter);
        return p >= 0 ? played[p].load(std::memory_order_acquire) : 0;
    }

private:
    std::atomic<std::uint64_t> expected[audio::kParameterCount] = {};  // serial << 32 | value
    std::uint32_t taken[audio::kParameterCount] = {};                  // the playing side's
    bool anyTaken = false;
    std::atomic<std::uint32_t> played[audio::kParameterCount] = {};
};

}  // namespace plugin
