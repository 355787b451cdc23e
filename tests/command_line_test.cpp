// The command line as typed: which action each line asks for, with its values, and the one-line
// explanation of every mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

using cli::Action;

struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string input = "";
    std::string output = "";
    int loops = cli::kDefaultLoops;
    int rate = cli::kDefaultRenderRate;
    std::string errorPart = "";  // a part of the usage error's text
};

TEST(CommandLine, ArgumentsGiveOneActionOrAUsageError) {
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
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        const cli::CommandLine parsed = cli::parseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << parsed.error;
        if (c.action == Action::Render) {
            EXPECT_EQ(parsed.input, c.input);
            EXPECT_EQ(parsed.output, c.output);
            EXPECT_EQ(parsed.loops, c.loops);
            EXPECT_EQ(parsed.rate, c.rate);
        }
        if (c.action == Action::UsageError) {
            EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
            EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
        }
    }
    EXPECT_TRUE(cli::parseCommandLine({"--verbose"}).verbose);
    EXPECT_FALSE(cli::parseCommandLine({}).verbose);
}

TEST(CommandLine, AudioChoosesTheOutputAndNoConnectLeavesJackPortsAlone) {
    struct Choice {
        std::vector<std::string> arguments;
        cli::AudioOutput audio;
        bool connect;
    };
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
        EXPECT_EQ(parsed.connectAudio, choice.connect);
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndTheExitCodes) {
    const std::string help = cli::helpText();
    for (const char* option : {"--render", "--loops", "--rate", "--restore-factory", "--verbose",
                               "--audio", "--no-connect", "--help", "--version", "Exit status"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The panel's keys too: the function keys are the interface.
    for (const char* key : {"F1 ", "F2 ", "F3 ", "F4 ", "F5 ", "F6 ", "F7 ", "F8 ", "F9 ", "F10 ",
                            "Space", "Tab", "Escape", "Page Up", "Backspace", "Z S X D",
                            "Q 2 W 3"}) {
        EXPECT_NE(help.find(key), std::string::npos) << key;
    }
    EXPECT_EQ(cli::versionText(), "kelo-va 0.4.1\n");
    EXPECT_EQ(cli::usageErrorText("x"), "kelo-va: x\nTry 'kelo-va --help' for more information.\n");
}

}  // namespace
