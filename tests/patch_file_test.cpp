// The patch file: a full performance written, read into a fresh engine and written again
// byte-identical; quoted names; and the reader's rules for damaged and unusual files.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "formats/patch_file.h"
#include "tests/audio_probe.h"

namespace {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

// Uses EXPECT, so a failed write is recorded and the text produced so far is still returned for
// the comparisons that follow.
std::string written(const VirtualAnalogSynth& synth, const std::string& name) {
    std::ostringstream out;
    EXPECT_TRUE(formats::writePatch(out, synth, name));
    return out.str();
}

// Puts the same text through checkPatch, which takes no engine, and through readPatch, and
// requires the same verdict from both. Each gets its own stream, because the first reading uses
// its stream up.
void load(const std::string& text, VirtualAnalogSynth& synth, std::string& name,
          formats::PatchReadResult expected = formats::PatchReadResult::Loaded) {
    std::istringstream check(text);
    // ASSERT leaves only this helper, which is why it returns void and hands the name back by
    // reference. After a failure the calling test carries on with an engine that was never loaded.
    ASSERT_EQ(formats::checkPatch(check), expected);
    std::istringstream in(text);
    EXPECT_EQ(formats::readPatch(in, synth, name), expected);
}

// A busy performance: every parameter moved, notes and locks on all 64 steps, three lanes.
void fillPerformance(VirtualAnalogSynth& synth, int length) {
    // The fixed seed makes each run repeat the same performance, so a failing round trip can be
    // reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int id = 0; id < audio::kParameterCount; ++id) {
        synth.setParameterValue(VaParameter(id), unit(random));
    }
    synth.setSequenceTempo(133.7f);
    // All 64 steps are filled at full length and the wanted length is set last. With 16 the engine
    // therefore also holds notes, locks and motion beyond the part that plays.
    synth.setSequenceLength(64);
    for (int step = 0; step < 64; ++step) {
        // Every fifth step is empty, marked by note -1. The others run up to note 93, and
        // velocities go from 1 to 127 over the 64 steps.
        synth.setSequenceStepNote(step, step % 5 == 0 ? -1 : 30 + step, 1 + step * 2);
        // The first locked id shifts with the step, so neighbouring steps lock different
        // parameters: step 3 locks 3, 12, 21 and 30. Ids that leave 7 or 8 when divided by 9 never
        // get a lock.
        for (int id = step % 7; id < audio::kParameterCount; id += 9) {
            synth.setSequenceStepParameter(step, VaParameter(id), unit(random));
        }
    }
    for (auto parameter :
         {VaParameter::FilterCutoff, VaParameter::DelayMix, VaParameter::Lfo2Rate}) {
        for (int point = 0; point < VirtualAnalogSynth::kMotionLaneLength; ++point) {
            synth.setMotionPoint(parameter, point, unit(random));
        }
    }
    synth.setSequenceLength(length);
}

TEST(PatchFile, AFullPerformanceSurvivesARoundTripByteForByte) {
    for (int length : {16, 64}) {
        auto original = probe::makeSynth();
        fillPerformance(*original, length);
        const std::string text = written(*original, "ROUND TRIP");
        auto copy = probe::makeSynth();
        std::string name = "OLD";
        load(text, *copy, name);
        EXPECT_EQ(name, "ROUND TRIP");
        // Comparing the second text with the first covers everything the writer puts out, without
        // listing the engine's fields here.
        EXPECT_EQ(written(*copy, name), text) << length;
        // Lanes are written for the points the length covers: 32 per step.
        std::size_t motionLines = 0;
        // The newline in the search text makes only line starts count. Going on from at + 1 moves
        // past the match just found.
        for (std::size_t at = text.find("\nM "); at != std::string::npos;
             at = text.find("\nM ", at + 1)) {
            ++motionLines;
        }
        // Three lanes give 3 × 32 × 16 = 1536 lines at length 16 and 6144 at length 64, where all
        // 2048 points of a lane are covered.
        EXPECT_EQ(motionLines, 3u * 32u * length);
    }
}

TEST(PatchFile, TheWriterFormat) {
    auto synth = probe::makeSynth();
    // An untouched engine, so the text shows what the writer puts out for defaults and for an
    // empty sequence.
    const std::string text = written(*synth, "INIT VA");
    // rfind with position 0 can match only at the very start, so this is a prefix test that fixes
    // the order of the first lines.
    EXPECT_EQ(text.rfind("KELO_VA_PATCH 3\nNAME \"INIT VA\"\nTEMPO 120\nLENGTH 16\nP 0 0.5\n", 0),
              0u);
    // Nine significant digits are enough to bring any float back exactly, which the byte-for-byte
    // round trip depends on.
    EXPECT_NE(text.find("\nP 7 0.333333343\n"), std::string::npos);  // 9 significant digits
    // Empty steps are written too, with note -1 and the default velocity 108.
    EXPECT_NE(text.find("\nS 0 -1 108\nS 1 -1 108\n"), std::string::npos);
    // Locks and motion lanes, by contrast, get no lines at all when there are none.
    EXPECT_EQ(text.find("\nA "), std::string::npos);
    EXPECT_EQ(text.find("\nM "), std::string::npos);
    synth->setSequenceTempo(97.123456f);
    // The tempo carries only six significant digits, unlike parameters, so 97.123456 is shortened
    // in the file.
    EXPECT_NE(written(*synth, "").find("\nTEMPO 97.1235\n"), std::string::npos);
    EXPECT_EQ(written(*synth, "X"), written(*synth, "X"));  // saving twice: identical
}

TEST(PatchFile, NamesWithQuotesAndBackslashes) {
    for (const std::string name : {"SAY \"HI\"", "BACK\\SLASH\\", "\"", "", "TAB\tAND SPACE"}) {
        auto synth = probe::makeSynth();
        // Starts out non-empty, so the case with the empty name shows that an empty quoted name
        // replaces the old one.
        std::string loaded = "BEFORE";
        load(written(*synth, name), *synth, loaded);
        EXPECT_EQ(loaded, name);
        // The preview has its own entry point and must undo the escapes in the same way as the
        // full reader.
        std::istringstream preview(written(*synth, name));
        EXPECT_EQ(formats::readPatchName(preview), name);
    }
    // Five characters become nine: the enclosing quotes, plus a backslash before the inner quote
    // and before the inner backslash.
    EXPECT_EQ(formats::quotedName("A\"B\\C"), "\"A\\\"B\\\\C\"");
}

// One text and what it must do to an engine. Cases that are expected to fail leave check empty and
// are judged by the result alone.
struct ReaderCase {
    const char* what;
    std::string text;
    std::function<void(const VirtualAnalogSynth&, const std::string&)> check;
    formats::PatchReadResult result = formats::PatchReadResult::Loaded;
};

TEST(PatchFile, ReaderRules) {
    // Differs from the default of 0.62, so a check can tell a cutoff that was left alone from one
    // that was reset.
    const float cutoff = 0.33f;
    const ReaderCase cases[] = {
        {"only the header", "KELO_VA_PATCH 3\n",
         [&](const VirtualAnalogSynth& s, const std::string& name) {
             EXPECT_EQ(name, "KEEP");
             EXPECT_FLOAT_EQ(s.parameterValue(VaParameter::FilterCutoff), cutoff);
             // A file without this parameter sets it to 1, while the cutoff it also lacks keeps
             // its value.
             EXPECT_EQ(s.parameterValue(VaParameter::FilterEnvAmount), 1.0f);
             // Steps, running state and lanes set up before the load are gone: even a file with
             // nothing but a header replaces the sequence.
             EXPECT_EQ(s.sequenceStep(3).note, -1);
             EXPECT_FALSE(s.running);
             EXPECT_EQ(s.motionLaneCount(), 0);
         }},
        {"no header at all", "P 20 0.75\nNAME \"X\"\n",
         [](const VirtualAnalogSynth& s, const std::string& name) {
             EXPECT_EQ(name, "X");
             EXPECT_EQ(s.parameterValue(VaParameter::FilterCutoff), 0.75f);
         }},
        {"versions 1 and 2", "KELO_VA_PATCH 1\nKELO_VA_PATCH 2\nP 20 0.1\n",
         [](const VirtualAnalogSynth& s, const std::string&) {
             EXPECT_FLOAT_EQ(s.parameterValue(VaParameter::FilterCutoff), 0.1f);
         }},
        {"out-of-range ids, steps, points and values are ignored",
         "P 38 0.9\nP -1 0.9\nS 64 60 100\nS -1 60 100\nA 3 38 0.5\nA 64 1 0.5\n"
         "M 20 2048 0.5\nM 20 5 -0.5\nM 38 0 0.5\nM 1 0 0.5\n",
         [&](const VirtualAnalogSynth& s, const std::string&) {
             // These lines are well formed and merely name something that does not exist, such as
             // point 2048 in a lane of 2048 or motion for selector 1. They are dropped and the
             // file still loads, unlike numbers that cannot be read.
             EXPECT_FLOAT_EQ(s.parameterValue(VaParameter::FilterCutoff), cutoff);
             for (int step = 0; step < 64; ++step)
                 EXPECT_EQ(s.sequenceStep(step).note, -1);
             // A lock of -1 means that the step leaves the parameter alone, which is why real
             // locks have to stay within 0 to 1.
             for (float lock : s.sequenceStep(3).locks)
                 EXPECT_EQ(lock, -1.0f);
             EXPECT_EQ(s.motionLaneCount(), 0);
         }},
        {"lock values are clamped", "A 5 20 1.7\nA 6 20 -3\n",
         [](const VirtualAnalogSynth& s, const std::string&) {
             // Locks are pulled into range, whereas a motion value of -0.5 in the case above is
             // dropped.
             EXPECT_EQ(s.sequenceStep(5).locks[20], 1.0f);
             EXPECT_EQ(s.sequenceStep(6).locks[20], 0.0f);
         }},
        {"a lock cut off after its id stores 0", "A 9 20",
         [](const VirtualAnalogSynth& s, const std::string&) {
             EXPECT_EQ(s.sequenceStep(9).locks[20], 0.0f);
         }},
        {"a step cut off takes the default velocity", "S 4 61",
         [](const VirtualAnalogSynth& s, const std::string&) {
             EXPECT_EQ(s.sequenceStep(4).note, 61);
             EXPECT_EQ(s.sequenceStep(4).velocity, 108);
         }},
        {"unknown and lower-case keys skip their line", "p 20 0.9 P 21 0.9\nXYZ\nP 20 0.25\n",
         [](const VirtualAnalogSynth& s, const std::string&) {
             EXPECT_EQ(s.parameterValue(VaParameter::FilterCutoff), 0.25f);
             // Skipping takes the rest of the line with it: the valid "P 21 0.9" behind the
             // lower-case key is not read, so resonance keeps its default.
             EXPECT_FLOAT_EQ(s.parameterValue(VaParameter::FilterResonance), 0.18f);
         }},
        {"keys may share a line and come in any order; later lines win",
         "P 20 0.2 P 20 0.4\nLENGTH 40\nTEMPO 500 S 2 70 90\nS 2 72 80\n",
         [](const VirtualAnalogSynth& s, const std::string&) {
             EXPECT_EQ(s.parameterValue(VaParameter::FilterCutoff), 0.4f);
             // 40 is not a length the engine keeps; it goes up to 48, the next multiple of 16.
             EXPECT_EQ(s.sequenceLength, 48);
             // A tempo of 500 is held to the upper limit of 300.
             EXPECT_EQ(s.tempo, 300.0f);
             EXPECT_EQ(s.sequenceStep(2).note, 72);
         }},
        {"a motion point activates its lane filled with that value", "M 20 7 0.3\nM 20 8 0.9\n",
         [](const VirtualAnalogSynth& s, const std::string&) {
             // The first point creates the lane and fills all 2048 points with 0.3, so points 0
             // and 2047 hold it as well. The second line then changes point 8 alone.
             EXPECT_FLOAT_EQ(s.motionPoint(VaParameter::FilterCutoff, 0), 0.3f);
             EXPECT_FLOAT_EQ(s.motionPoint(VaParameter::FilterCutoff, 8), 0.9f);
             EXPECT_FLOAT_EQ(s.motionPoint(VaParameter::FilterCutoff, 2047), 0.3f);
         }},
        {"garbage, NUL bytes and an endless line",
         std::string("\0\x01\xff garbage\n", 13) + std::string(100000, 'x') + "\nP 20 0.8\n",
         [](const VirtualAnalogSynth& s, const std::string&) {
             // The first string is built with an explicit length, because a plain C string would
             // end at its leading NUL. The parameter behind the junk must still be found.
             EXPECT_FLOAT_EQ(s.parameterValue(VaParameter::FilterCutoff), 0.8f);
         }},
        {"an absurdly long name is cut", "NAME \"" + std::string(100000, 'N') + "\"\nP 20 0.7",
         [](const VirtualAnalogSynth& s, const std::string& name) {
             EXPECT_EQ(name.size(), formats::kMaxPatchNameBytes);
             // The part of the name that is cut off still has to be consumed up to its closing
             // quote, or the next line would not be read as a parameter.
             EXPECT_FLOAT_EQ(s.parameterValue(VaParameter::FilterCutoff), 0.7f);
         }},
        {"an unquoted name is one word", "NAME PLAIN WORDS\n",
         [](const VirtualAnalogSynth&, const std::string& name) { EXPECT_EQ(name, "PLAIN"); }},
        {"a name may run to the end of the file when quoted", "P 20 0.7\nNAME \"TAIL\"",
         [](const VirtualAnalogSynth& s, const std::string& name) {
             EXPECT_EQ(name, "TAIL");
             EXPECT_FLOAT_EQ(s.parameterValue(VaParameter::FilterCutoff), 0.7f);
         }},
        {"a name key at the end of the file keeps the name", "P 20 0.7\nNAME ",
         [](const VirtualAnalogSynth&, const std::string& name) { EXPECT_EQ(name, "KEEP"); }},
        {"version 4 fails", "P 20 0.6\nKELO_VA_PATCH 4\n", nullptr,
         formats::PatchReadResult::BadVersion},
        {"version 0 fails", "KELO_VA_PATCH 0\n", nullptr, formats::PatchReadResult::BadVersion},
        {"a missing version fails", "KELO_VA_PATCH", nullptr, formats::PatchReadResult::BadVersion},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto synth = probe::makeSynth();
        // Every case starts from an engine in use, with values away from their defaults, a note, a
        // lane and a running sequencer. What a load keeps and what it clears can then be told
        // apart.
        synth->setParameterValue(VaParameter::FilterCutoff, cutoff);
        synth->setParameterValue(VaParameter::FilterEnvAmount, 0.3f);
        synth->setSequenceStepNote(3, 64, 100);
        synth->setMotionPoint(VaParameter::DelayMix, 0, 0.5f);
        synth->setSequencerRunning(true);
        std::string name = "KEEP";
        load(c.text, *synth, name, c.result);
        if (c.check) c.check(*synth, name);
    }
}

// A performance is read whole or not at all: one line of a known key that cannot be taken, in
// the middle of a complete file, fails the reading and leaves the engine as it was.
TEST(PatchFile, ALineThatCannotBeTakenFailsTheWholeReading) {
    auto source = probe::makeSynth();
    fillPerformance(*source, 16);
    const std::string whole = written(*source, "WHOLE");
    // The search includes the newline before the line, and adding 1 steps over it to the start of
    // the S line. If nothing is found, npos + 1 wraps to 0, which the next check catches.
    const std::size_t middle = whole.find("\nS 20 ") + 1;
    ASSERT_NE(middle, 0u);
    // Each line starts with a known key but holds something that cannot be taken as the number or
    // name it needs: words, fractions where whole numbers belong, overflow, infinities, or a quote
    // with no end. A readable number that is merely out of range is not in this list, since the
    // reader ignores or clamps it.
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"a parameter value that is a word", "P 15 garbage\n"},
        {"a parameter id that is a word", "P cutoff 0.5\n"},
        {"a parameter value with a decimal comma", "P 15 0,5\n"},
        {"a parameter value beyond a double", "P 15 1e999\n"},
        {"a parameter id beyond 64 bits", "P 99999999999999999999999 0.5\n"},
        {"a parameter line cut short before the next line", "P 15\n"},
        {"a parameter value not a number", "P 15 nan\n"},
        {"a step number that is a word", "S three 60 100\n"},
        {"a step note that is a word", "S 3 C4 100\n"},
        {"a step velocity with a fraction", "S 3 60 100.5\n"},
        {"a step number beyond an int", "S 99999999999 60 100\n"},
        {"a lock value that is a word", "A 3 20 half\n"},
        {"a lock id that is negative text", "A 3 -x 0.5\n"},
        {"a motion value that is infinite", "M 20 7 inf\n"},
        {"a motion point that is a word", "M 20 seven 0.5\n"},
        {"a motion value with two points", "M 20 7 0.5.5\n"},
        {"a tempo that is a word", "TEMPO fast\n"},
        {"a tempo run into its unit", "TEMPO 120bpm\n"},
        {"a length that is a word", "LENGTH sixteen\n"},
        {"a length with a fraction", "LENGTH 16.5\n"},
        {"a header version that is a word", "KELO_VA_PATCH three\n"},
        {"a quoted name never closed", "NAME \"OPEN\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad line brings its own newline and goes in between two whole lines, so everything
        // around it stays valid.
        const std::string text = whole.substr(0, middle) + c.line + whole.substr(middle);
        auto synth = probe::makeSynth();
        synth->setParameterValue(VaParameter::FilterCutoff, 0.33f);
        synth->setSequenceStepNote(3, 64, 100);
        synth->setMotionPoint(VaParameter::DelayMix, 0, 0.5f);
        synth->setSequencerRunning(true);
        std::string name = "KEEP";
        load(text, *synth, name, formats::PatchReadResult::Damaged);
        // Much of the good content stands before the bad line. A reader that applied lines as it
        // met them would already have changed the name, the cutoff or the step.
        EXPECT_EQ(name, "KEEP");
        EXPECT_TRUE(synth->running);
        EXPECT_FLOAT_EQ(synth->parameterValue(VaParameter::FilterCutoff), 0.33f);
        EXPECT_EQ(synth->sequenceStep(3).note, 64);
        // The file holds three lanes and the engine one, so a count of 1 shows that lanes were
        // neither added nor cleared.
        EXPECT_EQ(synth->motionLaneCount(), 1);
        auto contents = std::make_unique<formats::PatchContents>();
        std::istringstream in(text);
        // parsePatch takes no engine, only a contents object, and must reach the same verdict.
        EXPECT_EQ(formats::parsePatch(in, *contents), formats::PatchReadResult::Damaged);
    }
    // The same file without the bad line is whole.
    auto synth = probe::makeSynth();
    std::string name;
    load(whole, *synth, name);
    // This is the counterpart to the cases above: it shows that their failures come from the
    // inserted line and not from the surrounding text.
    EXPECT_EQ(written(*synth, name), whole);
}

TEST(PatchFile, NamePreviewStopsAtTheFirstName) {
    std::istringstream text("KELO_VA_PATCH 3\nP 1 0.5\nNAME \"FIRST\"\nNAME \"SECOND\"\n");
    EXPECT_EQ(formats::readPatchName(text), "FIRST");
    std::istringstream none("KELO_VA_PATCH 3\nP 1 0.5\n");
    // A file without a name and a file with an empty one give the same result, so callers cannot
    // tell them apart by it.
    EXPECT_EQ(formats::readPatchName(none), "");
    std::istringstream empty("NAME \"\"\n");
    EXPECT_EQ(formats::readPatchName(empty), "");
    std::istringstream open("NAME \"NO END\nP 1 0.5\n");
    // The preview is more lenient than the loader, which calls an unclosed name damaged. Here
    // everything up to the end of the text is returned, newlines included.
    EXPECT_EQ(formats::readPatchName(open), "NO END\nP 1 0.5\n");
}

}  // namespace
