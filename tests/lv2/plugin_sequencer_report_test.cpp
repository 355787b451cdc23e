// The plugin's report of its sequencer on the notification output, for its editor: whether it
// runs, the step playing, the pattern's length, its notes, the record step, its locks and motion
// lanes, and the tempo, each told when it
// changes and all of them when the host asks, after the parameters' report and never instead of it.
#include <vector>

#include "tests/lv2/plugin_fixture.h"

namespace {

using lv2test::PluginInstance;
using lv2test::world;

constexpr double kRate = 48000.0;
constexpr int kStep = 6000;  // frames of a step at 120 BPM

// A 32-step pattern with notes on its first and fifth steps.
std::string thirtyTwoSteps() {
    auto synth = probe::makeSynth();
    for (int s = 0; s < audio::kSequenceStepCount; ++s)
        synth->clearSequenceStep(s);
    synth->sequenceStep(0).note = 48;
    synth->sequenceStep(4).note = 55;
    synth->setSequenceStepParameter(4, audio::VaParameter::FilterCutoff, 0.3f);
    synth->setSequenceLength(32);
    return lv2test::patchText(*synth, "THIRTY-TWO");
}

TEST(PluginSequencerReport, TellsTheRunningPatternStepByStep) {
    PluginInstance plugin(world(), kRate);
    ASSERT_EQ(plugin.restoreText(thirtyTwoSteps()), LV2_STATE_SUCCESS);
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), std::size_t(audio::kParameterCount));
    EXPECT_EQ(plugin.numberReportsInLastBlock(), 7u) << "all seven at first";
    EXPECT_EQ(plugin.reportedNumbers("running"), std::vector<std::int32_t>{0});
    EXPECT_EQ(plugin.reportedNumbers("playing_step"), std::vector<std::int32_t>{-1});
    EXPECT_EQ(plugin.reportedNumbers("sequence_length"), std::vector<std::int32_t>{32});
    std::vector<std::int32_t> notes(audio::kSequenceStepCount, -1);
    notes[0] = 48;
    notes[4] = 55;
    EXPECT_EQ(plugin.reportedNumbers("sequence_notes"), notes);
    EXPECT_EQ(plugin.reportedNumbers("record_step"), std::vector<std::int32_t>{-1});
    std::vector<std::int32_t> locks(audio::kSequenceStepCount, 0);
    locks[4] = 1;
    EXPECT_EQ(plugin.reportedNumbers("step_locks"), locks);
    EXPECT_EQ(plugin.reportedNumbers("motion_lanes"), std::vector<std::int32_t>{0});
    EXPECT_DOUBLE_EQ(plugin.reportedDouble("tempo"), 120.0);
    plugin.run(64);
    EXPECT_EQ(plugin.numberReportsInLastBlock(), 0u) << "nothing changed";

    // Running through the whole pattern and into its second round: each step told as it comes.
    plugin.setControl("sequencer_run", 1.0f);
    std::vector<std::int32_t> steps;
    for (int block = 0; block < 34 * kStep / 500; ++block) {
        plugin.run(500);
        const std::vector<std::int32_t> step = plugin.reportedNumbers("playing_step");
        if (steps.empty() || step[0] != steps.back()) steps.push_back(step[0]);
    }
    EXPECT_EQ(plugin.reportedNumbers("running"), std::vector<std::int32_t>{1});
    std::vector<std::int32_t> expected;
    for (int step = 0; step < 34; ++step)
        expected.push_back(step % 32);
    EXPECT_EQ(steps, expected);

    plugin.setControl("sequencer_run", 0.0f);
    plugin.run(64);
    EXPECT_EQ(plugin.reportedNumbers("running"), std::vector<std::int32_t>{0});

    plugin.askForParameters(plugin.framesPlayed());
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), std::size_t(audio::kParameterCount));
    EXPECT_EQ(plugin.numberReportsInLastBlock(), 7u);
    EXPECT_EQ(plugin.allocationsInRun(), 0u);
}

// The parameters go first: a buffer with room for them alone carries the sequencer's report in
// the blocks after, the notes when a whole vector fits.
TEST(PluginSequencerReport, WaitsForTheParametersAndForRoom) {
    PluginInstance plugin(world(), kRate);
    // The sequence header and one report (a patch:Put of 48 bytes around its body) of the 38
    // parameters and two small numbers more, of 24 bytes each.
    plugin.limitNotifyBuffer(8 + 8 + 48 + (audio::kParameterCount + 2) * 24);
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), std::size_t(audio::kParameterCount));
    EXPECT_EQ(plugin.numberReportsInLastBlock(), 2u);
    EXPECT_EQ(plugin.reportedNumbers("sequence_notes").size(), 0u);
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), 0u);
    EXPECT_EQ(plugin.numberReportsInLastBlock(), 5u)
        << "the length, the notes, the record step, the locks and the motion lanes";
    EXPECT_EQ(plugin.reportedNumbers("sequence_notes").size(),
              std::size_t(audio::kSequenceStepCount));
}

}  // namespace
