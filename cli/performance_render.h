// Renders a performance's sequence to a WAV file without a window or an audio device: the patch
// file is read with the same bounds as a load, its pattern plays a number of passes, then the
// held note is released and the release and delay tails play out until the output falls silent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace cli {

// How long the tails may ring after the last pass, and how quiet and for how long the output must
// be before they count as over (about −100 dBFS, below the 24-bit file's last bit or two).
inline constexpr double kMaximumTailSeconds = 30.0;
inline constexpr double kSilentTailSeconds = 0.25;
inline constexpr float kSilenceLevel = 1.0e-5f;

struct RenderRequest {
    std::filesystem::path input;
    std::filesystem::path output;
    int loops = 2;
    int rate = 48000;
    // A tuning for this rendering in place of the performance's own: a Scala scale and, with it,
    // a keyboard mapping (empty: the standard one).
    std::filesystem::path scale;
    std::filesystem::path mapping;
};

enum class RenderResult { Rendered, Unreadable, Damaged, NoSequence, BadTuning, WriteFailed };

struct RenderOutcome {
    RenderResult result = RenderResult::Unreadable;
    std::string message;  // for the user: what was done, or why not
    std::uint64_t patternFrames = 0;
    std::uint64_t tailFrames = 0;
};

// Renders request.input into request.output, in the request's tuning when it names one (a scale
// or mapping that cannot be read gives BadTuning with the file's line and reason, before anything
// is written) (written into a new file beside it first and renamed
// into place, so a failed render leaves no half-written file under the requested name). An
// output that is a link writes the file the link leads to; one that is not a regular file (a
// device, a pipe, a folder) is refused.
RenderOutcome renderPerformance(const RenderRequest& request);

}  // namespace cli
