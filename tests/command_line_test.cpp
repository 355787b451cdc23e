// The command line as typed: which action each line asks for, with its values, and the one-line
// explanation of every mistake.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/performance_render.h"
#include "formats/patch_file.h"
#include "formats/scala_scale_file.h"
#include "tests/audio_probe.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;

using cli::Action;

// One row of the table. Rows are filled by position, so an error row has to write out input,
// output, loops and rate to reach errorPart; the test does not compare those four for it. A Render
// row that leaves out loops and rate expects the defaults.
struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string input = "";
    std::string output = "";
    int loops = cli::kDefaultLoops;
    int rate = cli::kDefaultRenderRate;
    std::string errorPart = "";  // a part of the usage error's text
};

// The arguments carry no program name: an empty list stands for the bare command and asks to play.
// Rows that fail do not stop the loop, since the checks are EXPECTs.
TEST(CommandLine, ArgumentsGiveOneActionOrAUsageError) {
    // The rows pin the limits from both sides: 1 and 100 loops pass while 0 and 101 fail, and
    // 22050 and 192000 Hz pass while 8000 fails. A value may follow its option as the next
    // argument or after '='. After '--' a name may begin with a dash, as '-in.kva' does. '-48000'
    // after '--rate' is taken as its value and refused as a number, not reported as an unknown
    // option.
    const Case cases[] = {
        {{}, Action::Play},
        {{"--help"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"--render", "a.kva", "--help"}, Action::Help},  // help wins over the rest of the line
        {{"--bogus", "--help"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"-V"}, Action::Version},
        {{"--restore-factory"}, Action::RestoreFactory},
        {{"--verbose"}, Action::Play},
        {{"--render", "in.kva", "out.wav"}, Action::Render, "in.kva", "out.wav"},
        {{"in.kva", "--render", "out.wav"}, Action::Render, "in.kva", "out.wav"},
        {{"--render", "in.kva", "out.wav", "--loops", "5", "--rate", "96000"},
         Action::Render,
         "in.kva",
         "out.wav",
         5,
         96000},
        {{"--render", "--loops=1", "--rate=22050", "in.kva", "out.wav"},
         Action::Render,
         "in.kva",
         "out.wav",
         1,
         22050},
        {{"--render", "--loops", "100", "--rate", "192000", "--", "-in.kva", "out.wav"},
         Action::Render,
         "-in.kva",
         "out.wav",
         100,
         192000},
        // Mistakes.
        {{"--bogus"}, Action::UsageError, "", "", 2, 48000, "unknown option '--bogus'"},
        {{"-x"}, Action::UsageError, "", "", 2, 48000, "unknown option '-x'"},
        {{"stray"}, Action::UsageError, "", "", 2, 48000, "unexpected argument 'stray'"},
        {{"--render"}, Action::UsageError, "", "", 2, 48000, "two file names"},
        {{"--render", "in.kva"}, Action::UsageError, "", "", 2, 48000, "two file names"},
        {{"--render", "a", "b", "c"}, Action::UsageError, "", "", 2, 48000, "two file names"},
        {{"--render", "a", "b", "--loops"}, Action::UsageError, "", "", 2, 48000, "needs a number"},
        {{"--render", "a", "b", "--loops", "0"}, Action::UsageError, "", "", 2, 48000, "not '0'"},
        {{"--render", "a", "b", "--loops", "101"},
         Action::UsageError,
         "",
         "",
         2,
         48000,
         "1 to 100"},
        {{"--render", "a", "b", "--loops", "2x"}, Action::UsageError, "", "", 2, 48000, "'2x'"},
        {{"--render", "a", "b", "--loops="}, Action::UsageError, "", "", 2, 48000, "not ''"},
        {{"--render", "a", "b", "--rate", "8000"},
         Action::UsageError,
         "",
         "",
         2,
         48000,
         "22050 to 192000"},
        {{"--render", "a", "b", "--rate", "48k"}, Action::UsageError, "", "", 2, 48000, "'48k'"},
        {{"--render", "a", "b", "--rate", "-48000"},
         Action::UsageError,
         "",
         "",
         2,
         48000,
         "'-48000'"},
        {{"--loops", "3"}, Action::UsageError, "", "", 2, 48000, "goes with '--render'"},
        {{"--rate", "44100"}, Action::UsageError, "", "", 2, 48000, "goes with '--render'"},
        {{"--version", "--restore-factory"},
         Action::UsageError,
         "",
         "",
         2,
         48000,
         "cannot be combined"},
        {{"--render", "a", "b", "--version"},
         Action::UsageError,
         "",
         "",
         2,
         48000,
         "cannot be combined"},
        {{"--version=1"}, Action::UsageError, "", "", 2, 48000, "takes no value"},
        {{"--audio"}, Action::UsageError, "", "", 2, 48000, "needs auto, jack or sdl"},
        {{"--audio", "alsa"}, Action::UsageError, "", "", 2, 48000, "not 'alsa'"},
        {{"--no-connect=yes"}, Action::UsageError, "", "", 2, 48000, "takes no value"},
        {{"--render", "a", "b", "--audio", "jack"},
         Action::UsageError,
         "",
         "",
         2,
         48000,
         "'--audio' goes with playing"},
        {{"--restore-factory", "--no-connect"},
         Action::UsageError,
         "",
         "",
         2,
         48000,
         "'--no-connect' goes with playing"},
        {{"--scale", "a.scl"}, Action::UsageError, "", "", 2, 48000, "'--scale' goes with"},
        {{"--mapping=a.kbm"}, Action::UsageError, "", "", 2, 48000, "'--mapping' goes with"},
        {{"--render", "a", "b", "--mapping", "a.kbm"},
         Action::UsageError,
         "",
         "",
         2,
         48000,
         "'--mapping' goes with '--scale'"},
        {{"--render", "a", "b", "--scale"}, Action::UsageError, "", "", 2, 48000, "needs a scale"},
        {{"--render", "a", "b", "--scale="}, Action::UsageError, "", "", 2, 48000, "needs a scale"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Joined for the failure trace alone; the parser gets the separate arguments, so an empty
        // or spaced argument would only look odd here.
        for (const std::string& argument : c.arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        const cli::CommandLine parsed = cli::parseCommandLine(c.arguments);
        // Printing the parser's error tells why a line that should have been accepted was refused.
        EXPECT_EQ(parsed.action, c.action) << parsed.error;
        // File names and numbers are compared for a rendering alone, which is why the other rows
        // may leave them at their defaults.
        if (c.action == Action::Render) {
            EXPECT_EQ(parsed.input, c.input);
            EXPECT_EQ(parsed.output, c.output);
            EXPECT_EQ(parsed.loops, c.loops);
            EXPECT_EQ(parsed.rate, c.rate);
        }
        if (c.action == Action::UsageError) {
            // An empty part would be found in any text, so an error row must name one for this
            // check to prove something.
            EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
            // usageErrorText puts the program name before the error and a hint on a second line
            // after it, so a line break inside the error would spoil that layout.
            EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
        }
    }
    // The table shows that '--verbose' still asks to play, but never looks at the flag itself, so
    // it is checked here both given and left out.
    EXPECT_TRUE(cli::parseCommandLine({"--verbose"}).verbose);
    EXPECT_FALSE(cli::parseCommandLine({}).verbose);
}

// Options may stand between the two file names: the parser has to take 'ji.scl' as the value of
// '--scale' and still count 'in.kva' and 'out.wav' as exactly two names. Both spellings of a value
// are mixed in one line for the same reason.
TEST(CommandLine, RenderTakesAScaleAndAMapping) {
    const cli::CommandLine both = cli::parseCommandLine(
        {"--render", "in.kva", "--scale", "ji.scl", "out.wav", "--mapping=d.kbm"});
    ASSERT_EQ(both.action, Action::Render) << both.error;
    EXPECT_EQ(both.input, "in.kva");
    EXPECT_EQ(both.output, "out.wav");
    EXPECT_EQ(both.scale, "ji.scl");
    EXPECT_EQ(both.mapping, "d.kbm");
    // A scale may come without a mapping, which then stays empty. The reverse is a usage error, as
    // the table above expects.
    const cli::CommandLine scaleOnly =
        cli::parseCommandLine({"--render", "in.kva", "out.wav", "--scale=19.scl"});
    ASSERT_EQ(scaleOnly.action, Action::Render) << scaleOnly.error;
    EXPECT_EQ(scaleOnly.scale, "19.scl");
    EXPECT_EQ(scaleOnly.mapping, "");
}

// These options go with playing, so each line here must still ask for Play; the table above
// refuses '--audio' with '--render' and '--no-connect' with '--restore-factory'.
TEST(CommandLine, AudioChoosesTheOutputAndNoConnectLeavesJackPortsAlone) {
    struct Choice {
        std::vector<std::string> arguments;
        cli::AudioOutput audio;
        bool connect;
    };
    // A repeated '--audio' is no mistake: the last one wins, so jack followed by auto gives Auto.
    // With no option at all the output is Auto and the ports are connected.
    const Choice choices[] = {
        {{}, cli::AudioOutput::Auto, true},
        {{"--audio", "jack"}, cli::AudioOutput::Jack, true},
        {{"--audio=sdl"}, cli::AudioOutput::Sdl, true},
        {{"--audio", "jack", "--audio", "auto"}, cli::AudioOutput::Auto, true},
        {{"--no-connect", "--audio=jack", "-v"}, cli::AudioOutput::Jack, false},
    };
    for (const Choice& choice : choices) {
        const cli::CommandLine parsed = cli::parseCommandLine(choice.arguments);
        ASSERT_EQ(parsed.action, Action::Play) << parsed.error;
        EXPECT_EQ(parsed.audio, choice.audio);
        // The field has the opposite sense of the option: connectAudio starts true and
        // '--no-connect' turns it false.
        EXPECT_EQ(parsed.connectAudio, choice.connect);
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndTheExitCodes) {
    const std::string help = cli::helpText();
    // These are plain substring searches, so '--scale FILE.scl' also checks that the help names
    // the kind of file the option takes. A new option has to be added here by hand to be covered.
    for (const char* option : {"--render", "--loops", "--rate", "--scale FILE.scl",
                               "--mapping FILE.kbm", "--restore-factory", "--verbose", "--audio",
                               "--no-connect", "--help", "--version", "MTS-ESP", "Exit status"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The panel's keys too: the function keys are the interface.
    for (const char* key : {"F1 ", "F2 ", "F3 ", "F4 ", "F5 ", "F6 ", "F7 ", "F8 ", "F9 ", "F10 ",
                            "Space", "Tab", "Escape", "Page Up", "Backspace", "Z S X D",
                            "Q 2 W 3"}) {
        EXPECT_NE(help.find(key), std::string::npos) << key;
    }
    // Compared as whole texts, with their line breaks, so raising the version number means
    // changing this line as well.
    EXPECT_EQ(cli::versionText(), "kelo-va 0.4.1\n");
    EXPECT_EQ(cli::usageErrorText("x"), "kelo-va: x\nTry 'kelo-va --help' for more information.\n");
}

// A 24-bit stereo WAV's left channel.
std::vector<float> waveLeft(const fs::path& path) {
    // Binary mode keeps every byte as it is. A file that cannot be opened gives no bytes and so an
    // empty channel, not an error.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> left;
    // The samples are taken to start after a 44-byte header; a file with further chunks before its
    // data would be misread. A frame is six bytes, three for each side, and an incomplete frame at
    // the end is dropped.
    for (std::size_t at = 44; at + 6 <= bytes.size(); at += 6) {
        // The lowest byte comes first. Each byte goes through uint8_t because a plain char may be
        // negative and would fill the upper bits with ones when widened.
        std::int32_t code = std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 |
                            std::uint8_t(bytes[at + 2]) << 16;
        // Extends the sign of the 24-bit number: the bytes FF FF FF give 0xFFFFFF, and taking away
        // 0x1000000 leaves -1. Without this, small negative samples would read as nearly full
        // positive ones.
        if (code & 0x800000) code -= 0x1000000;
        left.push_back(float(code) / 8388607.0f);
    }
    return left;
}

// A performance whose first step holds key 72 on a clean sine, in nineteen equal steps.
void writeTunedPerformance(const fs::path& path) {
    auto synth = probe::makeSynth();
    probe::setCleanPatch(*synth);
    synth->setParameterValue(audio::VaParameter::Osc1Shape, 0.6f);  // Sine
    synth->setSequenceTempo(30.0f);  // a step of half a second, its note sounding for 0.36 s
    synth->setSequenceStepNote(0, 72, 100);
    // The scale as Scala text: a description, the number of pitches, then one pitch a line. A
    // pitch with a decimal point is read as cents, and std::to_string writes one even for the
    // last, 1200.000000; the first is 63.157895.
    std::string nineteen = "19 equal\n19\n";
    for (int step = 1; step <= 19; ++step) {
        nineteen += std::to_string(1200.0 * step / 19.0);
        nineteen += '\n';
    }
    auto scale = std::make_unique<audio::Scale>();
    std::string error;
    ASSERT_TRUE(formats::parseScalaScale(nineteen, *scale, error)) << error;
    auto tuning = std::make_unique<audio::Tuning>();
    // With no mapping, key 69 stays at 440 Hz and keys follow the scale's steps one by one, so key
    // 72 sounds three nineteenths of an octave above it.
    tuning->set(scale.get(), nullptr);
    // The tuning has to be set before the patch is written, since the file is what carries it to
    // the renderer.
    synth->setTuning(*tuning);
    std::ofstream out(path);
    ASSERT_TRUE(formats::writePatch(out, *synth, "NINETEEN"));
}

// The measured pitch is scaled by probe::kRate, so the file must have been rendered at that rate
// or the result is off by the ratio of the two.
double renderedHz(const fs::path& wave) {
    std::vector<float> left = waveLeft(wave);
    // Keeps the first 0.34 s, just inside the 0.36 s the note sounds, so that silence does not
    // count in the measurement. The minimum keeps resize from padding a shorter rendering with
    // zeros.
    left.resize(std::min<std::size_t>(left.size(), probe::kRate * 34 / 100));
    return probe::zeroCrossingHz(left, probe::kRate, probe::kRate / 50);
}

// `--render` plays a performance in its own tuning; `--scale` and `--mapping` replace it for the
// rendering alone.
TEST(CommandLine, RenderPlaysThePerformancesTuningOrTheOneItIsGiven) {
    TemporaryHome home;
    const fs::path performance = home.path() / "nineteen.kva";
    writeTunedPerformance(performance);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the renderer opens it. The scale leaves 1/1 unsaid: the first pitch listed is degree
    // 1, which makes 5/3 degree 9 and 9/5 degree 10.
    std::ofstream(home.path() / "ji.scl")
        << "! ji.scl\n5-limit\n12\n16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n"
           "15/8\n2/1\n";
    // Twelve keys a pattern, for keys 0 to 127, with key 62 both on degree 0 and tuned to 293.66
    // Hz; then the octave's degree, 12, and the keys' degrees in order.
    std::ofstream(home.path() / "d.kbm") << "12\n0\n127\n62\n62\n293.66\n12\n0\n1\n2\n3\n4\n5\n6\n"
                                            "7\n8\n9\n10\n11\n";
    // The three expected pitches are about 490.9, 528.0 and 528.6 Hz. The last two lie close
    // together but still 1.9 cents apart, so a mapping that was ignored would fail the 0.1 cent
    // limit.
    const struct {
        const char* scale;
        const char* mapping;
        double hz;
    } cases[] = {
        {"", "", 440.0 * std::pow(2.0, 3.0 / 19.0)},  // the performance's own
        {"ji.scl", "", 440.0 * 2.0 / (5.0 / 3.0)},    // A 440 on degree 9 (5/3), key 72 an octave
        {"ji.scl", "d.kbm", 293.66 * 9.0 / 5.0},      // key 72 ten degrees above D
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " " + c.mapping);
        cli::RenderRequest request;
        request.input = performance;
        request.output = home.path() / "out.wav";
        // One pass is enough, as the measurement uses the first note alone.
        request.loops = 1;
        // An empty name must leave the request's scale unset: joined to the home path it would
        // name the directory itself.
        if (c.scale[0] != '\0') request.scale = home.path() / c.scale;
        if (c.mapping[0] != '\0') request.mapping = home.path() / c.mapping;
        const cli::RenderOutcome outcome = cli::renderPerformance(request);
        // The rows share one output file, so a failed rendering has to end the test here, before
        // the previous row's sound is measured in its place.
        ASSERT_EQ(outcome.result, cli::RenderResult::Rendered) << outcome.message;
        // The ratio is turned into cents, which makes the limit equally strict at each pitch: 0.1
        // cent at 528 Hz is about 0.03 Hz.
        EXPECT_NEAR(1200.0 * std::log2(renderedHz(request.output) / c.hz), 0.0, 0.1);
    }
}

// The performance is the one that renders well in the test above, so what fails here is the scale
// or mapping. Each message must tell which file and, for bad contents, which line.
TEST(CommandLine, RenderRefusesADamagedScaleOrMappingAndWritesNothing) {
    TemporaryHome home;
    const fs::path performance = home.path() / "nineteen.kva";
    writeTunedPerformance(performance);
    std::ofstream(home.path() / "zero.scl") << "broken\n2\n3/2\n3/0\n";
    // The length is given because the bytes hold a NUL: built from the pointer alone, the string
    // would end before it and the row would not test what it names.
    std::ofstream(home.path() / "binary.scl", std::ios::binary)
        << std::string("\x7f\x45\x4c\x46\0\x02", 6);
    std::ofstream(home.path() / "good.scl") << "good\n1\n2/1\n";
    std::ofstream(home.path() / "x.kbm") << "1\n0\n127\n60\n69\n440\n1\nx\n";
    const struct {
        const char* scale;
        const char* mapping;
        std::string message;
    } cases[] = {
        {"zero.scl", "",
         "cannot use the scale '" + (home.path() / "zero.scl").string() +
             "': line 4: a ratio's denominator is 0"},
        {"binary.scl", "", "line 1: a NUL byte: this is no text file"},
        {"missing.scl", "", "missing.scl': no such file"},
        {"good.scl", "x.kbm",
         "cannot use the keyboard mapping '" + (home.path() / "x.kbm").string() +
             "': line 5: the reference key 69 is unmapped"},
        {"good.scl", "missing.kbm", "missing.kbm': no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        cli::RenderRequest request;
        request.input = performance;
        request.output = home.path() / "out.wav";
        request.scale = home.path() / c.scale;
        if (c.mapping[0] != '\0') request.mapping = home.path() / c.mapping;
        const cli::RenderOutcome outcome = cli::renderPerformance(request);
        EXPECT_EQ(outcome.result, cli::RenderResult::BadTuning) << outcome.message;
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
        // No row may create the file, and nothing deletes it between rows, so one written by
        // mistake would also fail the rows after it.
        EXPECT_FALSE(fs::exists(request.output));
    }
}

}  // namespace
