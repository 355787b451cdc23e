// The editor's pattern edits as the plugin takes them on its event input: each changes what plays,
// what the plugin reports and what it saves; edits whose numbers are out of range or incomplete
// change nothing.
#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/lv2/plugin_fixture.h"

namespace {

using lv2test::PluginInstance;
using lv2test::world;

constexpr double kRate = 48000.0;
using Fields = std::vector<std::pair<std::string, std::int32_t>>;

// The edit's kinds by their numbers on the wire.
enum Kind {
    SetStepNote = 0,
    TransposeStep = 1,
    ClearStep = 2,
    SetLength = 3,
    ClearSequence = 4,
    SetRecording = 5,
    SetTempo = 6
};

Fields edit(int kind, int step, int note, int velocity = 100) {
    return {
        {"edit_kind", kind}, {"edit_step", step}, {"edit_note", note}, {"edit_velocity", velocity}};
}

// A 16-step pattern: notes on steps 1 and 5, a cutoff lock on step 5 and a motion lane.
std::string startingPattern() {
    auto synth = probe::makeSynth();
    for (int s = 0; s < audio::kSequenceStepCount; ++s)
        synth->clearSequenceStep(s);
    synth->setSequenceStepNote(0, 48, 90);
    synth->setSequenceStepNote(4, 55, 90);
    synth->setSequenceStepParameter(4, audio::VaParameter::FilterCutoff, 0.25f);
    float lane[audio::VirtualAnalogSynth::kMotionLaneLength];
    for (float& point : lane)
        point = 0.75f;
    synth->setMotionLane(audio::VaParameter::FilterResonance, lane);
    return lv2test::patchText(*synth, "EDITED");
}

formats::PatchContents saved(PluginInstance& plugin) {
    formats::PatchContents contents;
    std::istringstream in(lv2test::unsealed(plugin.savedText()));
    EXPECT_EQ(formats::parsePatch(in, contents), formats::PatchReadResult::Loaded);
    return contents;
}

TEST(PluginSequenceEdit, EditsChangeWhatIsReportedSavedAndPlayed) {
    PluginInstance plugin(world(), kRate);
    ASSERT_EQ(plugin.restoreText(startingPattern()), LV2_STATE_SUCCESS);
    plugin.run(64);
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(SetStepNote, 2, 64, 100));
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(TransposeStep, 0, 5));
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(ClearStep, 4, 0));
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(SetLength, 0, 48));
    plugin.run(64);
    std::vector<std::int32_t> notes(audio::kSequenceStepCount, -1);
    notes[0] = 53;
    notes[2] = 64;
    EXPECT_EQ(plugin.reportedNumbers("sequence_notes"), notes);
    EXPECT_EQ(plugin.reportedNumbers("sequence_length"), std::vector<std::int32_t>{48});
    EXPECT_EQ(plugin.stateChangesTold(), 1u) << "the host hears once that its project changed";
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(SetLength, 0, 48));
    plugin.run(64);
    EXPECT_EQ(plugin.stateChangesTold(), 1u) << "not again before the host has saved";
    EXPECT_EQ(plugin.allocationsInRun(), 0u);

    const formats::PatchContents after = saved(plugin);
    EXPECT_EQ(after.length, 48);
    EXPECT_EQ(after.steps[0].note, 53);
    EXPECT_EQ(after.steps[2].note, 64);
    EXPECT_EQ(after.steps[2].velocity, 100);
    EXPECT_EQ(after.steps[4].note, -1);
    EXPECT_LT(after.steps[4].locks[int(audio::VaParameter::FilterCutoff)], 0.0f)
        << "a cleared step keeps no lock";
    EXPECT_TRUE(after.hasMotion[int(audio::VaParameter::FilterResonance)]);

    // The saved state brings the edited pattern back in another instance.
    PluginInstance second(world(), kRate);
    ASSERT_EQ(second.restoreText(lv2test::unsealed(plugin.savedText())), LV2_STATE_SUCCESS);
    second.run(64);
    EXPECT_EQ(second.reportedNumbers("sequence_notes"), notes);

    // Clearing the whole pattern takes its motion too; running it then plays nothing.
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(ClearSequence, 0, 0));
    plugin.run(64);
    EXPECT_EQ(plugin.reportedNumbers("sequence_notes"),
              std::vector<std::int32_t>(audio::kSequenceStepCount, -1));
    EXPECT_EQ(plugin.stateChangesTold(), 2u) << "a change after the host's save is news again";
    const formats::PatchContents cleared = saved(plugin);
    for (bool lane : cleared.hasMotion)
        EXPECT_FALSE(lane);
    plugin.setControl("sequencer_run", 1.0f);
    const std::size_t from = plugin.left.size();
    plugin.play(48000);
    EXPECT_EQ(lv2test::onsetAfter(plugin.left, from), -1);
}

// The performance's own tempo set from the editor: the pattern plays at it where no host transport
// leads, the editor is told it, and the performance saves it.
TEST(PluginSequenceEdit, TheOwnTempoPlaysIsReportedAndSaved) {
    PluginInstance plugin(world(), kRate);
    plugin.run(64);
    EXPECT_DOUBLE_EQ(plugin.reportedDouble("tempo"), 120.0);
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(SetTempo, 0, 9050));
    plugin.setControl("sequencer_run", 1.0f);
    plugin.run(64);
    EXPECT_NEAR(plugin.reportedDouble("tempo"), 90.5, 1e-4);
    EXPECT_NEAR(saved(plugin).tempo, 90.5f, 1e-4f);
    // A step at 90.5 BPM lasts 15 / 90.5 s: the second step plays after that many frames.
    const double step = kRate * 15.0 / 90.5;
    std::vector<std::int32_t> steps;
    for (int block = 0; block < int(1.5 * step) / 64; ++block) {
        plugin.run(64);
        steps.push_back(plugin.reportedNumbers("playing_step")[0]);
    }
    const long firstOfSecond =
        long(std::find(steps.begin(), steps.end(), 1) - steps.begin()) * 64 + 128;
    EXPECT_NEAR(double(firstOfSecond), step, 128.0);
}

// A step's note put by an edit sounds when the pattern reaches it.
TEST(PluginSequenceEdit, AnEditedStepSounds) {
    PluginInstance plugin(world(), kRate);
    lv2test::setCleanSine(plugin);
    plugin.intObject(0, "SequenceEdit", edit(ClearSequence, 0, 0));
    plugin.intObject(0, "SequenceEdit", edit(SetStepNote, 0, 69, 127));
    plugin.setControl("sequencer_run", 1.0f);
    plugin.play(12000);
    EXPECT_NEAR(probe::zeroCrossingHz(lv2test::segment(plugin.left, 1000, 4096), kRate), 440.0,
                4.0);
}

// Armed from the editor, recording takes the host's notes onto the record step, which moves on and
// is reported; made safe, it takes no more. While the pattern plays, a control the host moves is
// recorded as motion.
TEST(PluginSequenceEdit, RecordingTakesTheHostsNotesAndControls) {
    PluginInstance plugin(world(), kRate);
    ASSERT_EQ(plugin.restoreText(startingPattern()), LV2_STATE_SUCCESS);
    plugin.run(64);
    EXPECT_EQ(plugin.reportedNumbers("record_step"), std::vector<std::int32_t>{-1});
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(SetRecording, 2, 1));
    plugin.noteOn(plugin.framesPlayed() + 10, 62, 80);
    plugin.noteOff(plugin.framesPlayed() + 20, 62);
    plugin.noteOn(plugin.framesPlayed() + 30, 64, 90);
    plugin.run(64);
    EXPECT_EQ(plugin.reportedNumbers("record_step"), std::vector<std::int32_t>{4});
    std::vector<std::int32_t> notes(audio::kSequenceStepCount, -1);
    notes[0] = 48;
    notes[2] = 62;
    notes[3] = 64;
    notes[4] = 55;
    EXPECT_EQ(plugin.reportedNumbers("sequence_notes"), notes);
    const formats::PatchContents recorded = saved(plugin);
    EXPECT_EQ(recorded.steps[2].note, 62);
    EXPECT_EQ(recorded.steps[2].velocity, 80);
    EXPECT_EQ(recorded.steps[3].velocity, 90);

    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(SetRecording, 0, 0));
    plugin.noteOn(plugin.framesPlayed() + 10, 70, 80);
    plugin.run(64);
    EXPECT_EQ(plugin.reportedNumbers("record_step"), std::vector<std::int32_t>{-1});
    EXPECT_EQ(plugin.reportedNumbers("sequence_notes"), notes);

    // Armed again while the pattern plays: the cutoff moved over two steps becomes motion.
    const int cutoff = int(audio::VaParameter::FilterCutoff);
    EXPECT_FALSE(saved(plugin).hasMotion[cutoff]);
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", edit(SetRecording, 0, 1));
    plugin.setControl("sequencer_run", 1.0f);
    for (int block = 0; block < 48; ++block) {
        plugin.setControl("cutoff", 0.2f + 0.01f * float(block));
        plugin.run(256);
    }
    const formats::PatchContents moved = saved(plugin);
    EXPECT_TRUE(moved.hasMotion[cutoff]);
    EXPECT_EQ(std::count(std::begin(moved.hasMotion), std::end(moved.hasMotion), true), 2)
        << "the cutoff's lane beside the resonance's, and no other";

    // The expression controller turned from the host's MIDI is recorded as well.
    const int master = int(audio::VaParameter::MasterLevel);
    for (int block = 0; block < 48; ++block) {
        plugin.midi(plugin.framesPlayed(), {0xB0, 11, std::uint8_t(40 + block)});
        plugin.run(256);
    }
    EXPECT_TRUE(saved(plugin).hasMotion[master]);
    EXPECT_EQ(plugin.allocationsInRun(), 0u);
}

struct RefusedCase {
    const char* what;
    Fields fields;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.what;
}

class PluginSequenceEditRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PluginSequenceEditRefusal, ChangesNothing) {
    PluginInstance plugin(world(), kRate);
    const std::string pattern = startingPattern();
    ASSERT_EQ(plugin.restoreText(pattern), LV2_STATE_SUCCESS);
    plugin.run(64);
    const std::vector<std::int32_t> before = plugin.reportedNumbers("sequence_notes");
    const std::string savedBefore = plugin.savedText();
    plugin.intObject(plugin.framesPlayed(), "SequenceEdit", GetParam().fields);
    plugin.run(64);
    EXPECT_EQ(plugin.reportedNumbers("sequence_notes"), before);
    EXPECT_EQ(plugin.savedText(), savedBefore);
    EXPECT_EQ(plugin.stateChangesTold(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRangeOrIncomplete, PluginSequenceEditRefusal,
    ::testing::Values(
        RefusedCase{"an unknown kind", edit(7, 0, 60)},
        RefusedCase{"a tempo below 30", edit(SetTempo, 0, 2999)},
        RefusedCase{"a tempo above 300", edit(SetTempo, 0, 30001)},
        RefusedCase{"a recording flag other than on or off", edit(SetRecording, 0, 2)},
        RefusedCase{"a negative kind", edit(-1, 0, 60)},
        RefusedCase{"a step past the pattern", edit(SetStepNote, 64, 60)},
        RefusedCase{"a negative step", edit(ClearStep, -1, 0)},
        RefusedCase{"a note past 127", edit(SetStepNote, 0, 128)},
        RefusedCase{"a note below a rest", edit(SetStepNote, 0, -2)},
        RefusedCase{"no velocity", edit(SetStepNote, 0, 60, 0)},
        RefusedCase{"a transposition past an octave's tenfold", edit(TransposeStep, 0, 200)},
        RefusedCase{"a length off the grid", edit(SetLength, 0, 40)},
        RefusedCase{"a length past the pattern", edit(SetLength, 0, 80)},
        RefusedCase{"no step",
                    Fields{{"edit_kind", ClearStep}, {"edit_note", 0}, {"edit_velocity", 100}}},
        RefusedCase{"no note or velocity", Fields{{"edit_kind", ClearStep}, {"edit_step", 0}}}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
