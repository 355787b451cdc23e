// The program's command line: what the arguments ask for, checked before anything else starts,
// and the texts of --help and --version. Free of SDL, so that rendering from the command line
// never opens a window or an audio device.
#pragma once

#include <string>
#include <vector>

namespace cli {

inline constexpr int kDefaultLoops = 2;
inline constexpr int kMinimumLoops = 1;
inline constexpr int kMaximumLoops = 100;
inline constexpr int kDefaultRenderRate = 48000;
inline constexpr int kMinimumRenderRate = 22050;
inline constexpr int kMaximumRenderRate = 192000;

// Exit codes: 0 done, 1 the work failed (a missing or damaged file, nothing to render), 2 the
// command line itself was wrong.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

enum class Action { Play, Help, Version, Render, RestoreFactory, UsageError };

// Where the program's sound goes: JACK when a JACK server answers, else SDL's output (Auto); or
// only the one named.
enum class AudioOutput { Auto, Jack, Sdl };

struct CommandLine {
    Action action = Action::Play;
    std::string input;   // --render: the performance to read
    std::string output;  // --render: the WAV file to write
    int loops = kDefaultLoops;
    int rate = kDefaultRenderRate;
    std::string scale;     // --render: a Scala scale in place of the performance's own tuning
    std::string mapping;   // --render with --scale: its keyboard mapping (empty: the standard one)
    bool verbose = false;  // the audio and MIDI libraries' own messages go to the log too
    AudioOutput audio = AudioOutput::Auto;
    bool connectAudio = true;  // JACK: the outputs go to the system's playback ports
    std::string error;         // UsageError: what was wrong, in one line
};

// The arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string helpText();
std::string versionText();
// The usage error's message and the hint to --help, as printed on standard error.
std::string usageErrorText(const std::string& error);

}  // namespace cli
