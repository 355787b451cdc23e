// The one rule for a knob let go, with time passed in: held it keeps the editor's value; let go it
// keeps it until the plugin has played the knob's last change, however long that takes up to
// half a second, and never for an older change; then it shows what plays at once.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <vector>

#include "editor/released_knobs.h"

namespace {

using audio::VaParameter;
using editor::ReleasedKnobs;
using std::chrono::milliseconds;

const ReleasedKnobs::Clock::time_point kStart{std::chrono::hours(1000)};

TEST(ReleasedKnobs, AKnobLetGoKeepsItsValueUntilItsLastChangeHasPlayed) {
    ReleasedKnobs knobs(kStart);
    EXPECT_FALSE(knobs.keepsGiven(VaParameter::FilterCutoff, kStart));
    knobs.grab(VaParameter::FilterCutoff);
    EXPECT_TRUE(knobs.keepsGiven(VaParameter::FilterCutoff, kStart + std::chrono::hours(1)))
        << "held, however long";
    const std::uint32_t first = knobs.change(VaParameter::FilterCutoff);
    const std::uint32_t last = knobs.change(VaParameter::FilterCutoff);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, last);
    EXPECT_EQ(knobs.letGo(VaParameter::FilterCutoff, kStart), last);
    EXPECT_TRUE(knobs.keepsGiven(VaParameter::FilterCutoff, kStart + milliseconds(10)));
    EXPECT_FALSE(knobs.played(VaParameter::FilterCutoff, first)) << "an older change";
    EXPECT_FALSE(knobs.played(VaParameter::FilterResonance, last)) << "another knob";
    EXPECT_TRUE(knobs.keepsGiven(VaParameter::FilterCutoff, kStart + milliseconds(20)));
    EXPECT_TRUE(knobs.played(VaParameter::FilterCutoff, last));
    EXPECT_FALSE(knobs.keepsGiven(VaParameter::FilterCutoff, kStart + milliseconds(20)))
        << "what plays shows at once, long before the wait would run out";
    EXPECT_FALSE(knobs.played(VaParameter::FilterCutoff, last)) << "told once";
}

// A confirmation that never comes: half a second after the release the knob shows what plays,
// and expire() names it once, at that moment.
TEST(ReleasedKnobs, AConfirmationThatNeverComesIsWaitedForHalfASecond) {
    ReleasedKnobs knobs(kStart);
    knobs.grab(VaParameter::DelayTime);
    knobs.change(VaParameter::DelayTime);
    knobs.letGo(VaParameter::DelayTime, kStart);
    std::vector<VaParameter> expired;
    const auto note = [&](VaParameter parameter) { expired.push_back(parameter); };
    knobs.expire(kStart + milliseconds(499), note);
    EXPECT_TRUE(expired.empty());
    EXPECT_TRUE(knobs.keepsGiven(VaParameter::DelayTime, kStart + milliseconds(499)));
    EXPECT_FALSE(knobs.keepsGiven(VaParameter::DelayTime, kStart + milliseconds(500)));
    knobs.expire(kStart + milliseconds(500), note);
    knobs.expire(kStart + milliseconds(900), note);
    EXPECT_EQ(expired, std::vector<VaParameter>{VaParameter::DelayTime});
}

// A click on a knob without a turn: nothing to wait for.
TEST(ReleasedKnobs, AKnobLetGoWithoutATurnShowsWhatPlaysAtOnce) {
    ReleasedKnobs knobs(kStart);
    knobs.grab(VaParameter::AmpAttack);
    EXPECT_EQ(knobs.letGo(VaParameter::AmpAttack, kStart), 0u);
    EXPECT_FALSE(knobs.keepsGiven(VaParameter::AmpAttack, kStart));
}

// Grabbed again while it waits: held, and the old change's confirmation lets nothing go.
TEST(ReleasedKnobs, AKnobGrabbedAgainWaitsForItsNewChange) {
    ReleasedKnobs knobs(kStart);
    knobs.grab(VaParameter::Osc1Tune);
    const std::uint32_t old = knobs.change(VaParameter::Osc1Tune);
    knobs.letGo(VaParameter::Osc1Tune, kStart);
    knobs.grab(VaParameter::Osc1Tune);
    EXPECT_FALSE(knobs.played(VaParameter::Osc1Tune, old));
    EXPECT_TRUE(knobs.keepsGiven(VaParameter::Osc1Tune, kStart + milliseconds(800)));
    const std::uint32_t fresh = knobs.change(VaParameter::Osc1Tune);
    knobs.letGo(VaParameter::Osc1Tune, kStart + milliseconds(900));
    EXPECT_FALSE(knobs.played(VaParameter::Osc1Tune, old));
    EXPECT_TRUE(knobs.played(VaParameter::Osc1Tune, fresh));
}

// An editor opened later numbers its changes afresh: a plugin that outlived the first editor
// confirms none of the second's by a number it played for the first.
TEST(ReleasedKnobs, TheNextEditorsChangesHaveNumbersOfTheirOwn) {
    ReleasedKnobs first(kStart);
    std::set<std::uint32_t> firstNumbers;
    for (int i = 0; i < 100; ++i)
        firstNumbers.insert(first.change(VaParameter::FilterCutoff));
    ReleasedKnobs second(kStart + std::chrono::seconds(3));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(firstNumbers.count(second.change(VaParameter::FilterCutoff)), 0u);
}

}  // namespace
