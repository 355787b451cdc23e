// The tuning inside the performance: a tuned performance saved and loaded again, as a patch file
// and as a plugin's state, plays the same frequencies; files without a tuning (every file written
// before there were tunings) play twelve-tone equal temperament and are written as before; a
// damaged tuning damages the file, which then changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "formats/patch_file.h"
#include "plugin/instrument_core.h"
#include "plugin/saved_performance.h"
#include "plugin/state_seal.h"
#include "tests/tuning/tuning_probe.h"

namespace {

using namespace tuning_probe;

std::string patchText(const audio::VirtualAnalogSynth& synth, const std::string& name) {
    std::ostringstream out;
    EXPECT_TRUE(formats::writePatch(out, synth, name));
    return out.str();
}

formats::PatchReadResult load(const std::string& text, audio::VirtualAnalogSynth& synth) {
    std::istringstream in(text);
    std::string name;
    return formats::readPatch(in, synth, name);
}

// The meantone of the format's example with white keys only, on A 415 Hz.
std::unique_ptr<audio::Tuning> meantoneOnWhiteKeys() {
    return tuning(
        "! meanquar.scl\n1/4-comma meantone scale. Pietro Aaron's temperament (1523)\n 12\n"
        "76.04900\n193.15686\n310.26471\n5/4\n503.42157\n579.47057\n696.57843\n25/16\n"
        "889.73529\n1006.84314\n1082.89214\n2/1\n",
        "12\n21\n108\n60\n69\n415.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n");
}

TEST(TuningInThePerformance, ATunedPerformanceSavedAndLoadedPlaysTheSameFrequencies) {
    auto synth = probe::makeSynth();
    setSinePatch(*synth);
    synth->setTuning(*meantoneOnWhiteKeys());
    const std::string text = patchText(*synth, "MEANTONE");
    EXPECT_NE(text.find("\nSCALE 12 \"1/4-comma meantone scale. Pietro Aaron's temperament "
                        "(1523)\"\nSCALE_PITCH 1 76.049\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nSCALE_PITCH 4 5/4\n"), std::string::npos);
    EXPECT_NE(text.find("\nMAPPING 12 21 108 60 69 415 12\nMAPPING_KEY 0 0\nMAPPING_KEY 1 x\n"),
              std::string::npos)
        << text;

    auto loaded = probe::makeSynth();
    ASSERT_EQ(load(text, *loaded), formats::PatchReadResult::Loaded);
    EXPECT_TRUE(audio::sameTuning(loaded->tuning(), synth->tuning()));
    EXPECT_EQ(patchText(*loaded, "MEANTONE"), text);
    for (int key : {21, 57, 60, 69, 72, 100, 108}) {
        EXPECT_EQ(keyHz(*loaded, key), keyHz(*synth, key)) << key;
    }
    EXPECT_NEAR(cents(keyHz(*loaded, 69), 415.0), 0.0, 0.1);
    // The black keys are unmapped; keys outside 21..108 are not retuned and play.
    for (int key : {61, 70, 15, 120})
        EXPECT_EQ(loaded->playedKeys().plays[key], key == 15 || key == 120) << key;
}

TEST(TuningInThePerformance, FilesWithoutATuningPlayTwelveToneEqualTemperamentAsBefore) {
    auto plain = probe::makeSynth();
    const std::string untuned = patchText(*plain, "PLAIN");
    EXPECT_EQ(untuned.find("SCALE"), std::string::npos);
    EXPECT_EQ(untuned.find("MAPPING"), std::string::npos);

    auto synth = probe::makeSynth();
    setSinePatch(*synth);
    synth->setTuning(*meantoneOnWhiteKeys());
    ASSERT_EQ(load(untuned, *synth), formats::PatchReadResult::Loaded);
    EXPECT_TRUE(synth->tuning().isEqualTemperament());
    for (int key = 0; key < audio::kTuningKeys; ++key) {
        ASSERT_EQ(synth->playedKeys().note[key], float(key));
        ASSERT_TRUE(synth->playedKeys().plays[key]);
    }
    EXPECT_EQ(patchText(*synth, "PLAIN"), untuned);
}

TEST(TuningInThePerformance, DamagedTuningLinesDamageTheWholeFile) {
    auto synth = probe::makeSynth();
    synth->setTuning(*meantoneOnWhiteKeys());
    const std::string good = patchText(*synth, "GOOD");
    auto without = [&](const std::string& line) {
        std::string text = good;
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        return text.erase(at, line.size());
    };
    const std::string bad[] = {
        without("SCALE_PITCH 6 579.47057\n"),               // a pitch of the count missing
        good + "SCALE_PITCH 3 3/0\n",                       // a pitch that does not parse
        good + "SCALE_PITCH 3 -5/4\n",                      //
        good + "SCALE 2000 \"too many\"\n",                 // beyond 1024 pitches
        good + "SCALE 12 \"a \x01 control\"\n",             //
        good + "MAPPING_KEY 9 x\n",                         // the reference key unmapped
        good + "MAPPING_KEY 3 garbage\n",                   //
        good + "MAPPING 12 21 108 60 69 0 12\n",            // no frequency
        good + "MAPPING 12 100 20 60 69 440 12\n",          // first key above the last
        good + "MAPPING 200 0 127 60 69 440 12\n",          // too large a pattern
        good + "MAPPING 12 0 127 60 69 440 99999999999\n",  // beyond an int
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(text.rfind('\n', text.size() - 2)));
        auto target = probe::makeSynth();
        const auto before = patchText(*target, "");
        EXPECT_EQ(load(text, *target), formats::PatchReadResult::Damaged);
        std::istringstream in(text);
        EXPECT_EQ(formats::checkPatch(in), formats::PatchReadResult::Damaged);
        EXPECT_EQ(patchText(*target, ""), before) << "a damaged file changed the engine";
    }
}

// The performance as a plugin's state holds it.
std::string savedText(const plugin::InstrumentCore& core) {
    auto contents = std::make_unique<formats::PatchContents>();
    core.savePerformance(*contents);
    return plugin::savedPerformanceText(*contents);
}

// A plugin's saved state holds the tuning; restored into another instance, it plays it.
TEST(TuningInThePerformance, APluginsStateKeepsTheTuning) {
    plugin::InstrumentCore first(48000.0);
    auto tuned = probe::makeSynth();
    setSinePatch(*tuned);
    tuned->setTuning(*tuning(nineteenEqualText()));
    ASSERT_TRUE(first.stagePerformance(patchText(*tuned, "NINETEEN")));
    first.adoptStagedPerformance();
    const std::string state = savedText(first);
    EXPECT_NE(state.find("\nSCALE 19 \"19 equal divisions of the octave\"\n"), std::string::npos);

    plugin::InstrumentCore second(48000.0);
    ASSERT_TRUE(second.stagePerformance(plugin::sealState(state)));
    second.adoptStagedPerformance();
    EXPECT_EQ(savedText(second), state);
    std::vector<float> left(probe::kRate);
    std::vector<float> right(probe::kRate);
    second.noteOn(72, 100);
    second.render(left.data(), right.data(), 0, probe::kRate);
    second.endBlock(probe::kRate);
    EXPECT_NEAR(cents(probe::zeroCrossingHz(left, probe::kRate, probe::kRate / 10),
                      440.0 * std::pow(2.0, 3.0 / 19.0)),
                0.0, 0.1);
}

}  // namespace
