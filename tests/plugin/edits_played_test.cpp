// Which of the editor's changes have played: a change counts once the playing side takes the
// value it gave the parameter, and only from the end of that block; a value from before it, or
// from another change, never confirms it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "plugin/edits_played.h"

namespace {

using audio::VaParameter;

TEST(EditsPlayed, AChangeCountsOnceItsValueIsTakenAndTheBlockEnds) {
    plugin::EditsPlayed edits;
    edits.took(VaParameter::FilterCutoff, 0.6f);  // before the change: nothing to confirm
    EXPECT_FALSE(edits.publish());
    edits.expect(VaParameter::FilterCutoff, 7, 0.6f);
    edits.took(VaParameter::FilterCutoff, 0.5f);     // another value
    edits.took(VaParameter::FilterResonance, 0.6f);  // another parameter
    EXPECT_FALSE(edits.publish());
    EXPECT_EQ(edits.playedChange(VaParameter::FilterCutoff), 0u);
    edits.took(VaParameter::FilterCutoff, 0.6f);
    EXPECT_EQ(edits.playedChange(VaParameter::FilterCutoff), 0u) << "not before the block ends";
    EXPECT_TRUE(edits.publish());
    EXPECT_EQ(edits.playedChange(VaParameter::FilterCutoff), 7u);
    EXPECT_EQ(edits.playedChange(VaParameter::FilterResonance), 0u);
    edits.took(VaParameter::FilterCutoff, 0.6f);
    EXPECT_FALSE(edits.publish()) << "the same change again is no news";
}

// The editor's newer change replaces the older: the older one's value confirms nothing.
TEST(EditsPlayed, ANewerChangeWaitsForItsOwnValue) {
    plugin::EditsPlayed edits;
    edits.expect(VaParameter::Osc1Tune, 1, 0.7f);
    edits.expect(VaParameter::Osc1Tune, 2, 0.8f);
    edits.took(VaParameter::Osc1Tune, 0.7f);
    EXPECT_FALSE(edits.publish());
    edits.took(VaParameter::Osc1Tune, 0.8f);
    EXPECT_TRUE(edits.publish());
    EXPECT_EQ(edits.playedChange(VaParameter::Osc1Tune), 2u);
}

TEST(EditsPlayed, NoChangeAndNoParameterAreIgnored) {
    plugin::EditsPlayed edits;
    edits.expect(VaParameter::DelayMix, 0, 0.3f);
    edits.expect(VaParameter::Count, 4, 0.3f);
    edits.took(VaParameter::DelayMix, 0.3f);
    edits.took(VaParameter::Count, 0.3f);
    EXPECT_FALSE(edits.publish());
    EXPECT_EQ(edits.playedChange(VaParameter::DelayMix), 0u);
    EXPECT_EQ(edits.playedChange(VaParameter::Count), 0u);
}

// The editor's thread gives changes while the playing thread takes values and publishes: what is
// read as played is always a change the editor gave, and the last one plays in the end.
TEST(EditsPlayed, TheEditorsThreadAndThePlayingThreadMeetWithoutWaiting) {
    plugin::EditsPlayed edits;
    constexpr std::uint32_t kChanges = 5000;
    std::atomic<std::uint32_t> given{0};
    std::thread playing([&] {
        while (edits.playedChange(VaParameter::FilterCutoff) != kChanges) {
            const std::uint32_t change = given.load(std::memory_order_acquire);
            edits.took(VaParameter::FilterCutoff, float(change) / float(kChanges));
            edits.publish();
        }
    });
    std::uint32_t seen = 0;
    for (std::uint32_t change = 1; change <= kChanges; ++change) {
        edits.expect(VaParameter::FilterCutoff, change, float(change) / float(kChanges));
        given.store(change, std::memory_order_release);
        const std::uint32_t played = edits.playedChange(VaParameter::FilterCutoff);
        EXPECT_LE(played, change);
        EXPECT_GE(played, seen);
        seen = played;
    }
    playing.join();
    EXPECT_EQ(edits.playedChange(VaParameter::FilterCutoff), kChanges);
}

}  // namespace
