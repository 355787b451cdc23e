// The history of edits alone: what it keeps of an edit, how deep it goes, and what a new edit does
// to the edits undone before it.
#include <gtest/gtest.h>

#include <memory>

#include "formats/scala_scale_file.h"
#include "instrument/undo_history.h"

namespace {

using formats::PatchContents;

// Every parameter is set and marked present, so two of these compare equal until a test changes
// one. They are kept on the heap, as each holds a motion lane for every parameter.
std::unique_ptr<PatchContents> performance() {
    auto contents = std::make_unique<PatchContents>();
    for (int id = 0; id < audio::kParameterCount; ++id) {
        contents->parameters[id] = 0.5f;
        contents->hasParameter[id] = true;
    }
    return contents;
}

TEST(UndoHistory, AnEditKeepsOnlyWhatItChanged) {
    auto before = performance();
    auto after = performance();
    after->parameters[3] = 0.25f;
    instrument::UndoHistory history;
    history.record("LFO 1 DEST", *before, *before);
    EXPECT_FALSE(history.canUndo()) << "an edit that changed nothing was kept";
    history.record("LFO 1 DEST", *before, *after);
    EXPECT_LT(history.bytes(), 1024u) << "a turned knob is a few bytes";
    auto now = performance();
    now->parameters[3] = 0.25f;
    // This differs from both recorded states. If undo restored the whole earlier state instead of
    // the one changed parameter, the note would be lost.
    now->steps[5].note = 70;  // what happened since stays
    ASSERT_NE(history.undo(*now), nullptr);
    EXPECT_EQ(now->parameters[3], 0.5f);
    EXPECT_EQ(now->steps[5].note, 70);
}

TEST(UndoHistory, ATuningALoadBroughtIsTakenBackWithIt) {
    auto before = performance();
    auto after = performance();
    audio::Scale scale;
    std::string error;
    ASSERT_TRUE(formats::parseScalaScale(
        "19 equal\n19\n" +
            [] {
                std::string pitches;
                // A Scala file leaves out the starting pitch, so the list runs from step 1 to the
                // octave at 1200 cents. The decimal point that to_string writes marks each value
                // as cents rather than a ratio.
                for (int step = 1; step <= 19; ++step)
                    pitches += std::to_string(1200.0 * step / 19.0) + "\n";
                return pitches;
            }(),
        scale, error))
        << error;
    after->tuning.set(&scale, nullptr);
    instrument::UndoHistory history;
    history.record("LOAD SLOT 2", *before, *after);
    // The performance as it stands after the load: undo must bring back the tuning from before it,
    // and redo the loaded one.
    auto now = std::make_unique<PatchContents>(*after);
    ASSERT_NE(history.undo(*now), nullptr);
    EXPECT_TRUE(audio::sameTuning(now->tuning, before->tuning));
    ASSERT_NE(history.redo(*now), nullptr);
    EXPECT_TRUE(audio::sameTuning(now->tuning, after->tuning));
}

TEST(UndoHistory, ANewEditEndsTheRedoAndTheOldestGoOnlyPastAHundredAndTheBound) {
    instrument::UndoHistory history;
    // Despite its name this is the state before each edit. It is brought up to moving after every
    // record, so each entry differs by a single lane.
    auto empty = performance();
    auto moving = performance();
    // Edits that each write a whole motion lane: eight kilobytes a side.
    for (int edit = 0; edit < 600; ++edit) {
        // The value changes with every edit, so a lane written a second time still counts as
        // changed and is recorded.
        for (float& point : moving->motion[edit % audio::kParameterCount])
            point = float(edit) / 600;
        moving->hasMotion[edit % audio::kParameterCount] = true;
        history.record("MOTION", *empty, *moving);
        *empty = *moving;
    }
    // The number kept may not fall below this floor, even when the edits together pass the byte
    // bound.
    EXPECT_GE(history.size(), instrument::UndoHistory::kKeptEdits);
    EXPECT_LT(history.size(), 600u) << "nothing was let go";
    // The slack of 64 KB is about four of these edits, at eight kilobytes a side.
    EXPECT_LE(history.bytes(), instrument::UndoHistory::kKeptBytes + (64u << 10));

    auto now = std::make_unique<PatchContents>(*moving);
    ASSERT_NE(history.undo(*now), nullptr);
    EXPECT_TRUE(history.canRedo());
    auto other = std::make_unique<PatchContents>(*now);
    // The new edit starts from the undone state, so the undone motion can no longer follow it and
    // must leave the redo.
    other->parameters[0] = 0.1f;
    history.record("LFO 1 AMT", *now, *other);
    EXPECT_FALSE(history.canRedo()) << "an undone edit came back after a new one";
}

}  // namespace
