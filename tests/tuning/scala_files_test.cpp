// The Scala scale and keyboard mapping readers against the files' rules: what they take (comments
// anywhere, text after a value, every kind of line end, ratios, integers and cents), and every
// damaged or hostile file refused with its line and reason while the scale or mapping it was to
// fill stays as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "formats/keyboard_mapping_file.h"
#include "formats/scala_scale_file.h"
#include "formats/scala_text.h"
#include "tests/user_files.h"

namespace {

using audio::KeyboardMapping;
using audio::Scale;

// Turns a frequency ratio into cents, the unit in which the parsed pitches are compared: 2/1 gives
// 1200, 1/2 gives -1200 and 5/4 about 386.31. The expected values are computed here rather than
// typed in, so they carry full double precision.
double ratioCents(double ratio) {
    return 1200.0 * std::log2(ratio);
}

// The file from the format's own description, with its comments and leading spaces.
const char* kMeantone =
    "! meanquar.scl\n"
    "!\n"
    "1/4-comma meantone scale. Pietro Aaron's temperament (1523)\n"
    " 12\n"
    "!\n"
    " 76.04900\n"
    " 193.15686\n"
    " 310.26471\n"
    " 5/4\n"
    " 503.42157\n"
    " 579.47057\n"
    " 696.57843\n"
    " 25/16\n"
    " 889.73529\n"
    " 1006.84314\n"
    " 1082.89214\n"
    " 2/1\n";

// The two comment lines ahead of the description must not be taken for it: the first line without
// a leading exclamation mark is the description, the next one the count, and the pitches follow in
// order.
TEST(ScalaScale, ReadsTheFormatsOwnExample) {
    auto scale = std::make_unique<Scale>();
    std::string error;
    ASSERT_TRUE(formats::parseScalaScale(kMeantone, *scale, error)) << error;
    EXPECT_EQ(scale->descriptionText(),
              "1/4-comma meantone scale. Pietro Aaron's temperament (1523)");
    ASSERT_EQ(scale->count, 12);
    // The first pitch line lands at index 0. The starting note 1/1 is not stored, so a scale of 12
    // pitches ends with its octave at index 11.
    EXPECT_DOUBLE_EQ(scale->pitches[0].cents, 76.049);
    EXPECT_FALSE(scale->pitches[0].isRatio());
    // A ratio is kept in two forms, the cents derived from it and its exact terms. The terms are
    // what let the text writer give back 5/4 instead of a rounded decimal.
    EXPECT_DOUBLE_EQ(scale->pitches[3].cents, ratioCents(5.0 / 4.0));
    EXPECT_EQ(scale->pitches[3].numerator, 5u);
    EXPECT_EQ(scale->pitches[3].denominator, 4u);
    EXPECT_DOUBLE_EQ(scale->pitches[11].cents, 1200.0);
}

// Every valid way to write a pitch, and the lines around them that the rules allow.
TEST(ScalaScale, TakesEveryFormOfPitchAndIgnoresWhatFollowsAValue) {
    // The nine pitches run from 81/64 to the tabbed 5/4, each on a line of its own. The lone
    // carriage return after 408.0 must end its line just as a newline does, or the following 408.
    // would be swallowed as trailing text and one pitch would be missing. The last comment has no
    // line end at all.
    const std::string text =
        "\r\n"  // an empty description
        "  9   notes\r\n"
        "! a comment between the pitches\r\n"
        "81/64\r\n"
        "408.0\r"
        "408.\n"
        "5\n"
        "-5.0\n"
        "10/20\n"
        "100.0 cents\n"
        " 100.0 C#\n"
        "\t5/4   E\\\n"
        "\n"
        "! a closing comment and blank lines after the pitches";
    auto scale = std::make_unique<Scale>();
    std::string error;
    ASSERT_TRUE(formats::parseScalaScale(text, *scale, error)) << error;
    EXPECT_EQ(scale->descriptionText(), "");
    ASSERT_EQ(scale->count, 9);
    // The decimal point decides how a number is read. 408. has one and means 408 cents, while 5
    // has none and means the ratio 5/1, about 2786.31 cents. 10/20 falls below the starting note
    // and gives -1200, so neither negative cents nor descending ratios are errors.
    const double expected[] = {
        ratioCents(81.0 / 64.0), 408.0, 408.0, ratioCents(5.0), -5.0, -1200.0, 100.0, 100.0,
        ratioCents(1.25)};
    for (int index = 0; index < 9; ++index)
        EXPECT_NEAR(scale->pitches[index].cents, expected[index], 1e-9) << index;
    // A whole number is stored as a ratio over 1, so isRatio and the text writer need no third
    // kind of pitch.
    EXPECT_EQ(scale->pitches[3].numerator, 5u);
    EXPECT_EQ(scale->pitches[3].denominator, 1u);
}

// Long lines are no error: a long comment is skipped, a long description cut.
TEST(ScalaScale, TakesLongLinesAndCutsALongDescription) {
    // The text is about 605,000 bytes, under the file limit, so the length of its lines is what
    // gets tested. The 100,000 spaces after 2/1 also show that the 64-character limit applies to
    // the number itself and not to the line holding it.
    const std::string text = "!" + std::string(500000, 'c') + "\n" + std::string(5000, 'd') +
                             "\n1\n2/1 " + std::string(100000, ' ') + "octave\n";
    auto scale = std::make_unique<Scale>();
    std::string error;
    ASSERT_TRUE(formats::parseScalaScale(text, *scale, error)) << error;
    // The cut leaves exactly the maximum number of bytes, and the count on the next line is still
    // found, so the rest of the long line has to be skipped and not read as a line of its own.
    EXPECT_EQ(scale->descriptionText(), std::string(audio::kMaxScaleDescriptionBytes, 'd'));
    EXPECT_EQ(scale->count, 1);
}

// The second ratio is the largest unsigned 64-bit number over 2 to the power of 63, a hair below
// an octave.
TEST(ScalaScale, TakesTheLargestRatioTermsAndNoPitchesAtAll) {
    auto scale = std::make_unique<Scale>();
    std::string error;
    ASSERT_TRUE(formats::parseScalaScale(
        "wide\n2\n2147483647/2147483646\n18446744073709551615/9223372036854775808\n", *scale,
        error))
        << error;
    // The term must be kept as an integer: a double would round it up to 2 to the power of 64.
    EXPECT_EQ(scale->pitches[1].numerator, 18446744073709551615u);
    EXPECT_NEAR(scale->pitches[1].cents, 1200.0, 1e-6);
    // The same scale object is filled again, so its count has to drop from 2 to 0. A scale without
    // pitches is valid and consists of the starting note alone.
    ASSERT_TRUE(formats::parseScalaScale("the 1/1 alone\n0\n", *scale, error)) << error;
    EXPECT_EQ(scale->count, 0);
}

TEST(ScalaScale, DamagedAndHostileFilesAreRefusedWithTheirLineAndReason) {
    // Five thousand digits, to check that a message quotes just the beginning of an overlong
    // number. Length and size are separate limits: a hundred zeros before 1.5 are refused for
    // length although the value is small, while a 1 with 40 zeros is short enough and refused for
    // its size.
    std::string overlongNumber(5000, '9');
    const struct {
        // A std::string, not a C string, because one case holds a NUL byte and passes its length
        // of 15 explicitly. Without that length the text would stop at 2/1 and be a valid file.
        std::string text;
        std::string message;
    } cases[] = {
        {"", "the file is empty"},
        {"! comments only\n!\n", "nothing but comments"},
        {"a scale\n", "the file ends before the number of pitches"},
        {"a scale\n\n", "line 2: the number of pitches is missing"},
        {"a scale\ntwelve\n", "line 2: the number of pitches 'twelve' is not a whole number"},
        {"a scale\n-3\n", "line 2: the number of pitches '-3' is outside"},
        {"a scale\n10000\n", "line 2: the number of pitches '10000' is outside 0 to 1024"},
        {"a scale\n" + overlongNumber + "\n",
         "line 2: the number of pitches '99999999999999999999999999999999...' is longer than the "
         "64 characters a number may have"},
        {"a scale\n3\n100.0\n200.0\n", "the file ends after 2 of the 3 pitches that line 2 counts"},
        {"a scale\n2\n100.0\n\n2/1\n", "line 4: a pitch is missing (the line is empty)"},
        {"a scale\n1\n! x\n!\n3/0\n", "line 5: a ratio's denominator is 0"},
        {"a scale\n1\n0/1\n", "line 3: a ratio of 0 is no pitch"},
        {"a scale\n1\n0\n", "line 3: a ratio of 0 is no pitch"},
        {"a scale\n1\n-3/2\n", "line 3: the ratio '-3/2' is negative"},
        {"a scale\n1\n3/2/1\n", "more than one slash"},
        {"a scale\n1\n99999999999999999999/1\n", "numerator is larger than"},
        {"a scale\n1\n1/99999999999999999999\n", "denominator is larger than"},
        {"a scale\n1\n1e5.\n", "line 3: '1e5.' is neither a ratio nor a value in cents"},
        {"a scale\n1\ninf.\n", "is neither a ratio nor a value in cents"},
        {"a scale\n1\nnan\n", "is neither a ratio nor a value in cents"},
        {"a scale\n1\n1.2.3\n", "is neither a ratio nor a value in cents"},
        {"a scale\n1\n.\n", "is neither a ratio nor a value in cents"},
        {"a scale\n1\n100,0\n", "is neither a ratio nor a value in cents"},
        {"a scale\n1\n200000.0\n", "lies beyond the 100000 cents"},
        {"a scale\n1\n" + overlongNumber + ".0\n", "line 3: the pitch '9999"},
        {"a scale\n1\n" + std::string(100, '0') + "1.5\n", "is longer than the 64 characters"},
        {"a scale\n1\n1" + std::string(40, '0') + ".0\n", "lies beyond the 100000 cents"},
        {"a scale\n1\n2/1\n3/1\n", "line 4: a value after the 1 pitches that line 2 counts"},
        {"a \x01 scale\n1\n2/1\n", "line 1: the description holds a control character"},
        {std::string("a scale\n1\n2/1\0\n", 15), "line 3: a NUL byte: this is no text file"},
        {std::string(formats::scala::kMaxFileBytes + 1, '!'), "larger than the 1048576 bytes"},
    };
    for (const auto& c : cases) {
        // The trace shows the first 60 characters, since one of the cases is over a megabyte long.
        SCOPED_TRACE(c.text.substr(0, 60));
        auto scale = std::make_unique<Scale>();
        std::string error;
        // The target starts out holding a good scale, so a reader that wrote into it before
        // finding the damage would be caught by the comparisons below.
        ASSERT_TRUE(formats::parseScalaScale(kMeantone, *scale, error));
        const auto before = std::make_unique<Scale>(*scale);
        EXPECT_FALSE(formats::parseScalaScale(c.text, *scale, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The message must stay on one line even when the file it describes contains line breaks.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        EXPECT_EQ(scale->descriptionText(), before->descriptionText());
        EXPECT_EQ(scale->count, before->count);
        EXPECT_EQ(scale->pitches[0].cents, before->pitches[0].cents);
    }
}

// Two inputs that could cost much work: a count far above the limit with all its pitches really
// present, and a file of noise at the full size allowed.
TEST(ScalaScale, TenThousandPitchesOrAMegabyteOfBinaryEndQuickly) {
    std::string many = "too many\n10000\n";
    for (int i = 0; i < 10000; ++i)
        many += std::to_string(i + 1) + ".0\n";
    // Exactly the maximum size, so the size check lets it through and the refusal has to come from
    // its contents. That is why the error is expected to name a line.
    std::string binary(formats::scala::kMaxFileBytes, '\0');
    std::uint32_t state = 1;
    for (char& c : binary) {
        // A linear congruential generator with a fixed seed, wrapping at 32 bits, so each run gets
        // the same bytes. The top byte is used because the low bits of such a generator repeat
        // quickly. The first state is 1015568748, whose top byte 60 becomes 61 once the lowest bit
        // is set.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>((state >> 24) | 1);  // no NUL, so every line is looked at
    }
    auto scale = std::make_unique<Scale>();
    std::string error;
    EXPECT_FALSE(formats::parseScalaScale(many, *scale, error));
    EXPECT_NE(error.find("'10000' is outside 0 to 1024"), std::string::npos) << error;
    EXPECT_FALSE(formats::parseScalaScale(binary, *scale, error));
    EXPECT_NE(error.find("line "), std::string::npos) << error;
}

// Writes a parsed scale as text and parses that text again, so the writer and the reader are
// checked against each other.
TEST(ScalaScale, TheNormalisedTextReadsBackToTheSameScale) {
    auto scale = std::make_unique<Scale>();
    auto again = std::make_unique<Scale>();
    std::string error;
    ASSERT_TRUE(formats::parseScalaScale(kMeantone, *scale, error)) << error;
    const std::string text = formats::scalaScaleText(*scale);
    // The line breaks in the search make it match a whole line: the ratio stays a ratio, and the
    // leading space of the source is gone.
    EXPECT_NE(text.find("\n5/4\n"), std::string::npos) << text;
    // 76.04900 loses its trailing zeros, but a decimal point must remain in any value in cents, or
    // it would read back as a ratio.
    EXPECT_NE(text.find("\n76.049\n"), std::string::npos) << text;
    ASSERT_TRUE(formats::parseScalaScale(text, *again, error)) << error << "\n" << text;
    EXPECT_EQ(again->descriptionText(), scale->descriptionText());
    ASSERT_EQ(again->count, scale->count);
    for (int index = 0; index < scale->count; ++index) {
        // Compared for exact equality, so the decimals written must be enough to restore the same
        // double.
        EXPECT_EQ(again->pitches[index].cents, scale->pitches[index].cents) << index;
        EXPECT_EQ(again->pitches[index].numerator, scale->pitches[index].numerator) << index;
    }
}

TEST(ScalaScale, FilesAreReadWithABound) {
    TemporaryHome home;
    // The stream is a temporary, destroyed at the end of this statement, which closes the file
    // before it is read below.
    std::ofstream(home.path() / "meantone.scl") << kMeantone;
    {
        // The enclosing block closes this stream, so the whole file is on disk when the reader
        // looks at its size.
        std::ofstream big(home.path() / "big.scl");
        // What precedes the padding is a complete scale and the padding itself is one long
        // comment, so nothing but the size can make the reader refuse this file.
        big << "big\n1\n2/1\n" << std::string(formats::scala::kMaxFileBytes, '!') << "\n";
    }
    auto scale = std::make_unique<Scale>();
    std::string error;
    EXPECT_TRUE(formats::readScalaScaleFile(home.path() / "meantone.scl", *scale, error)) << error;
    EXPECT_EQ(scale->count, 12);
    EXPECT_FALSE(formats::readScalaScaleFile(home.path() / "big.scl", *scale, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    EXPECT_FALSE(formats::readScalaScaleFile(home.path() / "missing.scl", *scale, error));
    EXPECT_EQ(error, "no such file");
    // The path here is the directory itself, which exists but is no regular file and gets its own
    // message.
    EXPECT_FALSE(formats::readScalaScaleFile(home.path(), *scale, error));
    EXPECT_EQ(error, "not a regular file");
    // Still the scale read from meantone.scl: three failed reads in a row have left it alone.
    EXPECT_EQ(scale->count, 12);
}

// The mapping file's template, as the format's description gives it.
const char* kTemplate =
    "! Template for a keyboard mapping\n"
    "!\n"
    "! Size of map. The pattern repeats every so many keys:\n"
    "12\n"
    "! First MIDI note number to retune:\n"
    "0\n"
    "! Last MIDI note number to retune:\n"
    "127\n"
    "! Middle note where the first entry of the mapping is mapped to:\n"
    "60\n"
    "! Reference note for which frequency is given:\n"
    "69\n"
    "! Frequency to tune the above note to (floating point e.g. 440.0):\n"
    "440.0\n"
    "! Scale degree to consider as formal octave:\n"
    "12\n"
    "! Mapping.\n"
    "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";

// One mapping object takes three files in turn, so each successful parse also has to replace
// whatever the one before it left behind.
TEST(KeyboardMapping, ReadsTheTemplateAndShortAndLinearMappings) {
    KeyboardMapping mapping;
    std::string error;
    ASSERT_TRUE(formats::parseKeyboardMapping(kTemplate, mapping, error)) << error;
    EXPECT_EQ(mapping.size, 12);
    EXPECT_EQ(mapping.firstKey, 0);
    EXPECT_EQ(mapping.lastKey, 127);
    EXPECT_EQ(mapping.middleKey, 60);
    EXPECT_EQ(mapping.referenceKey, 69);
    EXPECT_EQ(mapping.referenceHz, 440.0);
    EXPECT_EQ(mapping.octaveDegree, 12);
    // The last entry holds 11 here, which matters for the next parse: that file leaves this entry
    // out, and it must then read as unmapped and not keep the 11.
    EXPECT_EQ(mapping.degrees[11], 11);

    // White keys only, the black ones unmapped, the last entries left out; text after values.
    ASSERT_TRUE(formats::parseKeyboardMapping(
        "12\r\n21\r\n108\r\n60 ! C\r\n60\r\n261.6255653\r\n7\r\n0\r\nx\r\n1\r\nX\r\n2\r\n3\r\n"
        "x\r\n4\r\nx\r\n5\r\n\r\n\r\n",
        mapping, error))
        << error;
    EXPECT_EQ(mapping.firstKey, 21);
    EXPECT_EQ(mapping.referenceHz, 261.6255653);
    EXPECT_EQ(mapping.degrees[0], 0);
    EXPECT_EQ(mapping.degrees[1], KeyboardMapping::kUnmapped);
    // The fourth entry is a capital X, which counts as unmapped just like the small one.
    EXPECT_EQ(mapping.degrees[3], KeyboardMapping::kUnmapped);
    // The tenth and last entry written. The blank lines after it end the list, whereas a blank
    // line between two entries is an error, as the refused cases show.
    EXPECT_EQ(mapping.degrees[9], 5);
    EXPECT_EQ(mapping.degrees[10], KeyboardMapping::kUnmapped);  // left out
    EXPECT_EQ(mapping.degrees[11], KeyboardMapping::kUnmapped);

    // Size 0 makes a linear mapping, which has no entries after its seven values.
    ASSERT_TRUE(formats::parseKeyboardMapping("0\n0\n127\n60\n69\n452\n0\n", mapping, error))
        << error;
    EXPECT_EQ(mapping.size, 0);
    EXPECT_EQ(mapping.referenceHz, 452.0);
    // The writer gives 452 without a decimal point. Unlike a pitch in a scale, a frequency means
    // the same either way.
    EXPECT_EQ(formats::keyboardMappingText(mapping), "0\n0\n127\n60\n69\n452\n0\n");
}

TEST(KeyboardMapping, DamagedAndHostileFilesAreRefusedWithTheirLineAndReason) {
    const std::string header = "12\n0\n127\n60\n69\n440.0\n12\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "the file is empty"},
        {"!\n", "the file ends before the size of the map"},
        {"12\n0\n127\n60\n69\n440.0\n", "the file ends before the formal octave's degree"},
        {"12\n0\n\n60\n69\n440.0\n12\n", "line 3: the last key to retune is missing"},
        {"129\n" + header.substr(3), "line 1: the size of the map '129' is outside 0 to 128"},
        {"10000\n" + header.substr(3), "is outside 0 to 128"},
        {"12\n-1\n127\n60\n69\n440\n12\n", "line 2: the first key to retune '-1' is outside"},
        {"12\n0\n128\n60\n69\n440\n12\n", "line 3: the last key to retune '128' is outside"},
        {"12\n100\n20\n60\n69\n440\n12\n", "line 3: the last key to retune, 20, lies below"},
        {"12\n0\n127\n60\n69\n0\n12\n", "line 6: the frequency '0' is not above 0"},
        {"12\n0\n127\n60\n69\n-440\n12\n", "line 6: the frequency '-440' is not a decimal"},
        {"12\n0\n127\n60\n69\n1e400\n12\n", "line 6: the frequency '1e400' is not a decimal"},
        {"12\n0\n127\n60\n69\ninf\n12\n", "not a decimal"},
        {"12\n0\n127\n60\n69\n2000000\n12\n", "at most 1000000 Hz"},
        {"12\n0\n127\n60\n69\n440\n99999999999\n", "line 7: the formal octave's degree"},
        {"12\n0\n127\n60\n69\n" + std::string(80, '4') + "\n12\n",
         "line 6: the frequency '44444444444444444444444444444444...' is longer than"},
        {header + "0\n1\n\n3\n", "line 10: an entry is missing (the line is empty)"},
        {header + "0\ngarbage\n", "line 9: the scale degree 'garbage' is not a whole number"},
        {header + "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n", "line 20: more entries than"},
        {"0\n0\n127\n60\n69\n440\n0\n5\n", "line 8: a linear mapping (of size 0) takes no"},
        {header + "0\n1\n2\n3\n4\n5\n6\n7\n8\nx\n",
         "line 5: the reference key 69 is unmapped: its entry on line 17 is 'x'"},
        {header + "0\n1\n2\n", "line 5: the reference key 69 is unmapped: its entry is left out"},
        {std::string("12\n0\0\n", 6), "line 2: a NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        KeyboardMapping mapping;
        std::string error;
        // Loads the template first, so there is a known mapping for a refused file to damage.
        ASSERT_TRUE(formats::parseKeyboardMapping(kTemplate, mapping, error));
        EXPECT_FALSE(formats::parseKeyboardMapping(c.text, mapping, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        EXPECT_EQ(mapping.size, 12);
        // Entry 9 belongs to the reference key. Two of the refused files leave it unmapped, so a
        // reader that stored entries before checking the reference key would fail here.
        EXPECT_EQ(mapping.degrees[9], 9);
    }
}

TEST(KeyboardMapping, TheNormalisedTextReadsBackToTheSameMapping) {
    KeyboardMapping mapping;
    KeyboardMapping again;
    std::string error;
    // Middle and reference key are both 62, so the reference falls on entry 0, which is mapped.
    // Negative degrees, a negative octave degree and a degree of a million are all accepted.
    ASSERT_TRUE(formats::parseKeyboardMapping(
        "7\n10\n100\n62\n62\n293.66\n-12\n0\nx\n-3\n1000000\n", mapping, error))
        << error;
    const std::string text = formats::keyboardMappingText(mapping);
    // Four entries were given for a size of 7, and the writer spells out the three left out as x.
    EXPECT_EQ(text, "7\n10\n100\n62\n62\n293.66\n-12\n0\nx\n-3\n1000000\nx\nx\nx\n");
    ASSERT_TRUE(formats::parseKeyboardMapping(text, again, error)) << error;
    EXPECT_EQ(again.referenceHz, mapping.referenceHz);
    EXPECT_EQ(again.octaveDegree, -12);
    // Covers the unmapped entries as well: those left out in the first text and those written as x
    // in the second must be stored alike.
    for (int entry = 0; entry < 7; ++entry)
        EXPECT_EQ(again.degrees[entry], mapping.degrees[entry]) << entry;
}

}  // namespace
