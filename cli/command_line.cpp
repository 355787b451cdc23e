// Parsing the command line into one action with its values; every mistake becomes a usage error
// with a one-line explanation rather than being ignored.
#include "cli/command_line.h"

#include <charconv>

#include "kelo_version.h"

namespace cli {

namespace {

// A whole decimal number within [low, high]; false for anything else ("2x", "", "1e3").
bool parseInteger(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed);
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end must be compared too: "2x" parses as 2 with the pointer left on the x. Empty text, a
    // leading space or plus sign, and a number too large for int come back as an error code.
    if (result.ec != std::errc() || result.ptr != end) return false;
    if (parsed < low || parsed > high) return false;
    // Written last, so a refused text leaves the caller's value, such as the default in the
    // command line, as it was.
    value = parsed;
    return true;
}

// Starts from a fresh CommandLine, so whatever options were read before the mistake are dropped
// and the caller gets nothing but the action and its message.
CommandLine usageError(std::string error) {
    CommandLine line;
    line.action = Action::UsageError;
    line.error = std::move(error);
    return line;
}

// "--name=value" splits into name and value; other arguments stay whole.
bool splitInlineValue(const std::string& argument, std::string& name, std::string& value) {
    // The first equals sign divides, so a file name may hold more of them: "--scale=a=b.scl" gives
    // "--scale" and "a=b.scl". The search from position 0 tests for the leading dashes; a short
    // form such as "-v=1" or a file named "a=b.kva" is not split.
    const std::size_t equals = argument.find('=');
    if (argument.rfind("--", 0) != 0 || equals == std::string::npos) return false;
    name = argument.substr(0, equals);
    value = argument.substr(equals + 1);
    return true;
}

}  // namespace

// Works in three passes: a scan for help, a loop that reads the options in any order, and checks
// of how they combine. The combinations wait for the end because an option may stand before the
// command it belongs to, as in "--loops 3 --render IN.kva OUT.wav".
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    // Help wins over everything else on the line, mistakes included, as with most programs.
    for (const std::string& argument : arguments) {
        // What follows a bare "--" is a file name, even if it is spelled "--help".
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") {
            CommandLine help;
            help.action = Action::Help;
            return help;
        }
    }
    CommandLine line;
    bool sawAction = false;
    bool sawLoops = false;
    bool sawRate = false;
    std::string tuningOption;   // --scale or --mapping: they go with rendering only
    std::string playingOption;  // --audio or --no-connect: they go with playing only
    std::vector<std::string> positional;
    auto setAction = [&](Action action, const std::string& option) -> bool {
        // Repeating the same command is harmless; a different one is refused. The flag is needed
        // since the action starts as Play, which the first command must be free to replace.
        if (sawAction && line.action != action) {
            // Replaces the whole result, so a caller that sees false returns the line as it
            // stands, error included.
            line = usageError("'" + option + "' cannot be combined with another command");
            return false;
        }
        sawAction = true;
        line.action = action;
        return true;
    };

    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string argument = arguments[index];
        std::string inlineValue;
        // Reads from the argument list and not from the local copy, because the name is assigned
        // before the value is cut out; with one string as both source and name, the value would
        // already be gone.
        const bool hasInline = splitInlineValue(arguments[index], argument, inlineValue);
        // The value of an option: written after '=' or as the next argument.
        auto takeValue = [&](std::string& value) -> bool {
            if (hasInline) {
                value = inlineValue;
                return true;
            }
            // Fails when the option is the last argument. Otherwise the next argument is taken
            // whatever it looks like, so "--loops --verbose" is reported as a bad number and not
            // as a missing one.
            if (index + 1 >= arguments.size()) return false;
            // Moves the outer loop's index as well, so the value is not read again as an option or
            // a file name.
            value = arguments[++index];
            return true;
        };

        // The scan above has as a rule answered a plain "--help"; the form with a value,
        // "--help=x", does not match there and ends here.
        if (argument == "--help") {
            return usageError("'--help' takes no value");
        } else if (argument == "--version" || argument == "-V") {
            if (hasInline) return usageError("'" + argument + "' takes no value");
            if (!setAction(Action::Version, argument)) return line;
        } else if (argument == "--verbose" || argument == "-v") {
            if (hasInline) return usageError("'" + argument + "' takes no value");
            // Sets no command, so it may accompany any of them.
            line.verbose = true;
        } else if (argument == "--restore-factory") {
            if (hasInline) return usageError("'" + argument + "' takes no value");
            if (!setAction(Action::RestoreFactory, argument)) return line;
        } else if (argument == "--render") {
            if (hasInline) return usageError("'--render' takes two file names: IN.kva OUT.wav");
            // The two file names are not taken here: they gather among the positional arguments
            // and are counted after the loop, so other options may stand between them.
            if (!setAction(Action::Render, argument)) return line;
        } else if (argument == "--loops") {
            std::string value;
            if (!takeValue(value)) return usageError("'--loops' needs a number");
            // An empty value, as in "--loops=", passes takeValue and is refused here by the
            // parser, with the range in the message.
            if (!parseInteger(value, kMinimumLoops, kMaximumLoops, line.loops)) {
                return usageError("'--loops' takes a whole number from " +
                                  std::to_string(kMinimumLoops) + " to " +
                                  std::to_string(kMaximumLoops) + ", not '" + value + "'");
            }
            // Remembered apart from the value, because "--loops 2" equals the default and could
            // not be told from no option at all when the command turns out not to be a render.
            sawLoops = true;
        } else if (argument == "--rate") {
            std::string value;
            if (!takeValue(value)) return usageError("'--rate' needs a sample rate in Hz");
            if (!parseInteger(value, kMinimumRenderRate, kMaximumRenderRate, line.rate)) {
                return usageError("'--rate' takes a sample rate from " +
                                  std::to_string(kMinimumRenderRate) + " to " +
                                  std::to_string(kMaximumRenderRate) + " Hz, not '" + value + "'");
            }
            sawRate = true;
        } else if (argument == "--scale" || argument == "--mapping") {
            const bool scale = argument == "--scale";
            std::string& file = scale ? line.scale : line.mapping;
            // The value goes straight into the result. An empty name must be refused, since an
            // empty scale or mapping later means that none was given.
            if (!takeValue(file) || file.empty()) {
                return usageError("'" + argument + "' needs a " +
                                  (scale ? "scale file (.scl)" : "keyboard mapping file (.kbm)"));
            }
            // Keeps one name for the later message and prefers the scale's: with both options
            // given, in either order, the error speaks of "--scale".
            if (tuningOption.empty() || scale) tuningOption = argument;
        } else if (argument == "--audio") {
            std::string value;
            if (!takeValue(value)) return usageError("'--audio' needs auto, jack or sdl");
            if (value == "auto") {
                line.audio = AudioOutput::Auto;
            } else if (value == "jack") {
                line.audio = AudioOutput::Jack;
            } else if (value == "sdl") {
                line.audio = AudioOutput::Sdl;
            } else {
                return usageError("'--audio' takes auto, jack or sdl, not '" + value + "'");
            }
            // The last playing option wins, which matters just for the name in the error when
            // another command is present.
            playingOption = argument;
        } else if (argument == "--no-connect") {
            if (hasInline) return usageError("'" + argument + "' takes no value");
            line.connectAudio = false;
            playingOption = argument;
        } else if (argument == "--") {
            // Takes all the rest unread. The index ends at the size, and the outer loop's own step
            // then puts it one past, which still ends that loop.
            for (++index; index < arguments.size(); ++index)
                positional.push_back(arguments[index]);
        } else if (argument.size() > 1 && argument[0] == '-') {
            // Quotes the argument as typed, with any value after the equals sign, rather than the
            // name cut from it.
            return usageError("unknown option '" + arguments[index] + "'");
        } else {
            positional.push_back(argument);
        }
    }

    // From here on each option is matched against the final command, which is Play when none was
    // named.
    if (line.action != Action::Play && !playingOption.empty()) {
        return usageError("'" + playingOption + "' goes with playing, not with another command");
    }
    if (line.action != Action::Render && !tuningOption.empty()) {
        return usageError("'" + tuningOption + "' goes with '--render'");
    }
    if (line.action == Action::Render) {
        if (positional.size() != 2) {
            return usageError("'--render' takes two file names: IN.kva OUT.wav");
        }
        // Checked for a render alone, as the test above has already turned away a mapping with any
        // other command. A mapping says which keys play which degrees of a scale, so it needs one.
        if (!line.mapping.empty() && line.scale.empty()) {
            return usageError("'--mapping' goes with '--scale'");
        }
        line.input = positional[0];
        line.output = positional[1];
        return line;
    }
    // A render has returned by now, so either option is out of place; with both present the
    // message names "--loops".
    if (sawLoops || sawRate) {
        return usageError(std::string(sawLoops ? "'--loops'" : "'--rate'") +
                          " goes with '--render'");
    }
    // No command but the render takes file names; the first stray one is named.
    if (!positional.empty()) return usageError("unexpected argument '" + positional[0] + "'");
    return line;
}

std::string helpText() {
    // The ranges and defaults for loops and rate are typed into this text, not built from the
    // constants in cli/command_line.h, so a change there must be repeated here. The option names
    // and the accepted audio outputs must likewise match the parser's comparisons.
    return "Usage: kelo-va [OPTION]\n"
           "       kelo-va --render IN.kva OUT.wav [--loops N] [--rate HZ]\n"
           "                        [--scale FILE.scl [--mapping FILE.kbm]]\n"
           "\n"
           "Kelo VA, a polyphonic virtual-analog synthesizer with a 64-step sequencer.\n"
           "Without options it opens its front panel and plays through the default audio\n"
           "output.\n"
           "\n"
           "Options:\n"
           "  --render IN.kva OUT.wav  render the performance's sequence to a 24-bit stereo\n"
           "                           WAV file, without a window or an audio device:\n"
           "                           N passes of the pattern, then the release and delay\n"
           "                           tails\n"
           "  --loops N                passes of the pattern to render (1 to 100, default 2)\n"
           "  --rate HZ                sample rate of the rendered file (22050 to 192000,\n"
           "                           default 48000)\n"
           "  --scale FILE.scl         render in the tuning of a Scala scale file instead of\n"
           "                           the performance's own tuning\n"
           "  --mapping FILE.kbm       with --scale, a Scala keyboard mapping for the scale\n"
           "                           (without one: the scale's 1/1 on middle C, key 60,\n"
           "                           and A 440 Hz on key 69)\n"
           "  --audio auto|jack|sdl    where the sound goes: jack plays as the JACK client\n"
           "                           \"Kelo VA Audio\" (ports out_left and out_right), sdl\n"
           "                           through the desktop's sound output; auto (the\n"
           "                           default) takes JACK when a JACK server is running and\n"
           "                           SDL_AUDIODRIVER names no output\n"
           "  --no-connect             as a JACK client, leave the outputs unconnected\n"
           "                           (a patchbay connects them)\n"
           "  --restore-factory        copy the factory performances into the patch slots\n"
           "                           that hold no file; slots that hold one are kept\n"
           "  -v, --verbose            also log the audio and MIDI libraries' own messages\n"
           "  -h, --help               show this help and exit\n"
           "  -V, --version            show the version and exit\n"
           "\n"
           "Keys on the panel (by position, US names):\n"
           "  Z S X D C V G B H N J M , L .   notes C3 to D4\n"
           "  Q 2 W 3 E R 5 T 6 Y 7 U         notes C4 to B4\n"
           "  Space    run or stop the sequencer      F1   next MIDI input\n"
           "  F2       arm or make safe recording     F3   the sequence's length\n"
           "  F4       the patch slot before          F5   save (press twice)\n"
           "  F6       load (press twice)             F7   record the output to a WAV file\n"
           "  F8       MIDI learn (Shift: forget all) F9   MIDI clock out\n"
           "  F10      undo (Shift: redo)             Escape  every note off\n"
           "  Left, Right    select a step            Up, Down  its pitch (Shift: octaves)\n"
           "  Page Up, Page Down  the sequence's pages    Tab  the next page, named\n"
           "                                                    (Shift: the one before)\n"
           "  Backspace, Delete  clear the selected step   Super+Q  quit\n"
           "A click on the status screen types a name (Return keeps it, Escape drops it);\n"
           "a double click on a step toggles its note; the wheel over the sequencer screen\n"
           "changes the selected step's pitch.\n"
           "\n"
           "Files: the patch slots patch-01.kva to patch-16.kva are in the \"Patches\" folder\n"
           "of ~/.local/share/Kelo/Kelo VA; the panel's last state is kept beside it in\n"
           "session.kva. At the first start the slots are filled with the factory\n"
           "performances.\n"
           "\n"
           "Settings: ~/.config/kelo-va/settings.txt (under $XDG_CONFIG_HOME when set) may\n"
           "turn on desktop conventions, each on a line \"name = on\"; all are off without it:\n"
           "  knob-wheel           the mouse wheel turns the knob under the pointer\n"
           "                       (Shift: fine steps)\n"
           "  knob-double-click    a double click returns a knob to its initial value\n"
           "  ctrl-q-quits         Ctrl+Q quits as well as Super+Q\n"
           "  ctrl-z-undoes        Ctrl+Z undoes and Ctrl+Shift+Z redoes, as F10 and\n"
           "                       Shift+F10 always do\n"
           "  octave-keys          - and = shift the computer keyboard by octaves\n"
           "  exports-in-music     exports go to \"Kelo VA\" in the Music folder\n"
           "\n"
           "Microtuning: a performance keeps its tuning (a Scala scale and keyboard mapping)\n"
           "and plays twelve-tone equal temperament without one. Where the MTS-ESP library\n"
           "is installed (/usr/local/lib/libMTS.so), the program and the plugins follow the\n"
           "tuning of an MTS-ESP master instead, for as long as one runs.\n"
           "\n"
           "JACK: while the JACK transport rolls, the pattern follows its tempo and position;\n"
           "when it stops, so does the pattern, and RUN on the panel works again.\n"
           "\n"
           "Exit status: 0 when done, 1 when a file is missing or damaged, the work failed\n"
           "or no audio output opened (--audio jack and no JACK server running), 2 when the\n"
           "command line is wrong.\n";
}

std::string versionText() {
    // Starting from a std::string makes the plus signs join text; two plain character pointers
    // cannot be added.
    return std::string("kelo-va ") + kelo::kVersion + "\n";
}

std::string usageErrorText(const std::string& error) {
    // Adds the program's name and the line ends, so the messages made by the parser carry neither.
    return "kelo-va: " + error + "\nTry 'kelo-va --help' for more information.\n";
}

}  // namespace cli
