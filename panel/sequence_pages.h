// The rules of the sequencer screen that every front end keeps alike: sixteen steps to a page, a
// pattern of 16 steps on one page and longer ones on a page per 16, the length button's cycle, and
// the note a double click puts on an empty step.
#pragma once

namespace panel {

inline constexpr int kStepsPerScreenPage = 16;
inline constexpr int kToggledStepNote = 60;  // middle C
inline constexpr int kToggledStepVelocity = 108;
// The clear safety's second press must come within this (the screen says four seconds).
inline constexpr int kClearWindowMilliseconds = 4500;

constexpr int sequencePageCount(int length) {
    return length < 2 * kStepsPerScreenPage ? 1 : length / kStepsPerScreenPage;
}

constexpr int pageOfStep(int step) {
    return step / kStepsPerScreenPage;
}

// The step at the selection's place within another page.
constexpr int sameStepOnPage(int selected, int page) {
    return selected % kStepsPerScreenPage + kStepsPerScreenPage * page;
}

// 16 → 32 → 48 → 64 → 16.
constexpr int nextSequenceLength(int length) {
    return length >= 64 ? 16 : length + 16;
}

}  // namespace panel
