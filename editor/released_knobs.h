// When a knob the player turned shows what the plugin plays again, one rule in every format.
// Held, it follows the pointer. Let go, it keeps the value the editor gave it until the plugin
// has played the editor's last change of it (the format confirms that change's number), so that
// it never flicks back to a value from before; from then on, and at once, it shows what plays. A
// confirmation that never comes (a host that drops the edit, or plays its own automation over
// it) is waited for half a second at most. A knob grabbed and let go without a turn shows what
// plays at once. Time is passed in.
#pragma once

#include <chrono>
#include <cstdint>

#include "audio/va_parameter.h"

namespace editor {

class ReleasedKnobs {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kLongestWait = std::chrono::milliseconds(500);

    // The changes' numbers start from the time, so that a plugin that outlives one editor never
    // confirms the next one's changes by an old number.
    explicit ReleasedKnobs(Clock::time_point now);

    void grab(audio::VaParameter parameter);
    // The value the editor gives the held knob: the change's number, for the format to confirm.
    std::uint32_t change(audio::VaParameter parameter);
    // The knob let go: the number of its last change, 0 when it was not turned.
    std::uint32_t letGo(audio::VaParameter parameter, Clock::time_point now);
    // The format: the newest change of the parameter the plugin has played. True when the knob
    // shows what plays from now on.
    bool played(audio::VaParameter parameter, std::uint32_t change);
    // Whether the knob shows the value the editor gave it rather than what the plugin plays.
    bool keepsGiven(audio::VaParameter parameter, Clock::time_point now) const;
    // The knobs whose wait ran out by now show what plays from now on: shows(parameter) for each.
    template <typename Shows>
    void expire(Clock::time_point now, Shows&& shows) {
        for (int p = 0; p < audio::kParameterCount; ++p) {
            if (knobs[p].state != State::Waiting || now < knobs[p].until) continue;
            knobs[p].state = State::Free;
            shows(static_cast<audio::VaParameter>(p));
        }
    }

private:
    enum class State : std::uint8_t { Free, Held, Waiting };
    struct Knob {
        State state = State::Free;
        std::uint32_t lastChange = 0;  // 0: not turned since the grab
        Clock::time_point until{};     // how long a wait lasts at most
    };

    std::uint32_t nextChange;
    Knob knobs[audio::kParameterCount];
};

}  // namespace editor
