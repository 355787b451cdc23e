// The knobs' states: free, held, or let go and waiting for the plugin to play their last change.
#include "editor/released_knobs.h"

namespace editor {

// Setting the lowest bit keeps the start from being 0, which stands for no change. The 32 bits of
// microseconds wrap about every 71.6 minutes.
ReleasedKnobs::ReleasedKnobs(Clock::time_point now)
    : nextChange(std::uint32_t(
                     std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch())
                         .count()) |
                 1) {}

void ReleasedKnobs::grab(audio::VaParameter parameter) {
    const int p = audio::parameterIndex(parameter);
    if (p < 0) return;
    knobs[p].state = State::Held;
    // Forgets the turn before this grab, so letGo can tell whether the knob was turned during this
    // one.
    knobs[p].lastChange = 0;
}

std::uint32_t ReleasedKnobs::change(audio::VaParameter parameter) {
    const int p = audio::parameterIndex(parameter);
    if (p < 0) return 0;
    if (++nextChange == 0) ++nextChange;  // 0 is no change's
    knobs[p].lastChange = nextChange;
    return nextChange;
}

std::uint32_t ReleasedKnobs::letGo(audio::VaParameter parameter, Clock::time_point now) {
    const int p = audio::parameterIndex(parameter);
    if (p < 0) return 0;
    Knob& knob = knobs[p];
    // Without a turn there is no number to wait for.
    knob.state = knob.lastChange != 0 ? State::Waiting : State::Free;
    knob.until = now + kLongestWait;
    return knob.lastChange;
}

bool ReleasedKnobs::played(audio::VaParameter parameter, std::uint32_t change) {
    const int p = audio::parameterIndex(parameter);
    // Only the last change ends the wait: with 7 and 8 made, confirming 7 leaves the knob waiting.
    if (p < 0 || knobs[p].state != State::Waiting || change != knobs[p].lastChange) return false;
    knobs[p].state = State::Free;
    return true;
}

bool ReleasedKnobs::keepsGiven(audio::VaParameter parameter, Clock::time_point now) const {
    const int p = audio::parameterIndex(parameter);
    if (p < 0) return false;
    const Knob& knob = knobs[p];
    // Tests the deadline itself, so a wait ends on time even before expire has run.
    return knob.state == State::Held || (knob.state == State::Waiting && now < knob.until);
}

}  // namespace editor
