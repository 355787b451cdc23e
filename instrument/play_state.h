// The pattern as it plays, as every plugin reports it to its editor and the editor shows it:
// whether it runs, the step playing, where step recording puts the next note, its length and
// tempo, each step's note, how many parameters each step locks and how many motion lanes the
// pattern holds. One plain record, so that it crosses threads and processes as plain numbers.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "audio/va_parameter.h"

namespace instrument {

struct PlayState {
    using Steps = std::array<std::int32_t, audio::kSequenceStepCount>;

    bool running = false;
    std::int32_t playingStep = -1;  // −1 when none plays
    std::int32_t recordStep = -1;   // where the next recorded note goes; −1 when not recording
    std::int32_t length = 16;       // in steps
    float tempo = 120.0f;           // beats per minute, the host's or the performance's own
    std::int32_t motionLanes = 0;
    Steps notes = restSteps();  // −1 for a rest
    Steps locks{};              // how many parameters each step locks

    bool recording() const { return recordStep >= 0; }
    friend bool operator==(const PlayState&, const PlayState&) = default;

    static constexpr Steps restSteps() {
        Steps steps{};
        steps.fill(-1);
        return steps;
    }
};

// A tempo an editor takes from outside, in beats per minute.
inline constexpr float kLowestToldTempo = 1.0f;
inline constexpr float kHighestToldTempo = 1000.0f;

// What an editor takes of a play state told from outside: a step outside the pattern is none, a
// note outside 0..127 a rest, a lock count outside 0..38 no locks, the length and the lanes
// within their ranges, and a tempo that is no number or none a pattern plays at the one it had.
inline PlayState boundedPlayState(const PlayState& told, float previousTempo) {
    const auto step = [](std::int32_t s) {
        return s >= 0 && s < audio::kSequenceStepCount ? s : std::int32_t(-1);
    };
    PlayState bounded = told;
    bounded.playingStep = step(told.playingStep);
    bounded.recordStep = step(told.recordStep);
    bounded.length = std::clamp<std::int32_t>(told.length, 1, audio::kSequenceStepCount);
    bounded.motionLanes = std::clamp<std::int32_t>(told.motionLanes, 0, audio::kParameterCount);
    if (!(told.tempo >= kLowestToldTempo && told.tempo <= kHighestToldTempo))
        bounded.tempo = previousTempo;  // also NaN
    for (std::size_t s = 0; s < bounded.notes.size(); ++s) {
        const std::int32_t note = told.notes[s];
        const std::int32_t locks = told.locks[s];
        bounded.notes[s] = note >= 0 && note <= 127 ? note : -1;
        bounded.locks[s] = locks >= 0 && locks <= audio::kParameterCount ? locks : 0;
    }
    return bounded;
}

}  // namespace instrument
