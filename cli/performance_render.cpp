// The command line's renderer: the engine driven offline, block by block, into a streamed WAV.
#include "cli/performance_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "audio/virtual_analog_synth.h"
#include "cli/render_file_checks.h"
#include "formats/atomic_file.h"
#include "formats/keyboard_mapping_file.h"
#include "formats/patch_file.h"
#include "formats/scala_scale_file.h"
#include "formats/wave_file.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// Also the grain of the silence test: the tail is judged a block at a time, about 21 ms at 48000
// Hz.
constexpr std::uint64_t kBlockFrames = 1024;

std::string quoted(const fs::path& path) {
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

bool hasSequence(const audio::VirtualAnalogSynth& synth) {
    for (int step = 0; step < synth.sequenceLength; ++step) {
        // A negative note marks a step without one; a single step with a note is enough to render.
        if (synth.sequenceStep(step).note >= 0) return true;
    }
    return false;
}

float blockPeak(const std::vector<float>& samples, std::uint64_t frames) {
    float peak = 0.0f;
    // Two samples a frame, left and right. The count comes from the caller because a short last
    // block leaves older samples in the rest of the buffer.
    for (std::uint64_t index = 0; index < 2 * frames; ++index)
        peak = std::max(peak, std::fabs(samples[index]));
    return peak;
}

// Makes the new file the rendering goes into, beside the output (or beside the file the output's
// links lead to); a message when it cannot be, as when the output is a device or anything else
// but a regular file, which is never replaced.
std::string openOutput(const fs::path& path, formats::ReplacementFile& output) {
    switch (output.open(path)) {
        case formats::ReplacementFile::Opened::Ready:
            return {};
        case formats::ReplacementFile::Opened::NotARegularFile:
            return "will not write over " + quoted(path) +
                   ": it is not a regular file (a device, a pipe or a folder)";
        case formats::ReplacementFile::Opened::Failed:
            // Leaves the switch for the general message below; an empty string is returned for
            // success alone.
            break;
    }
    return "cannot write " + quoted(path);
}

RenderOutcome failure(RenderResult result, std::string message) {
    RenderOutcome outcome;
    outcome.result = result;
    outcome.message = std::move(message);
    return outcome;
}

// The request's scale and mapping into the tuning; a message when either cannot be read.
std::string readTuning(const RenderRequest& request, audio::Tuning& tuning) {
    auto scale = std::make_unique<audio::Scale>();
    audio::KeyboardMapping mapping;
    std::string error;
    if (!formats::readScalaScaleFile(request.scale, *scale, error)) {
        return "cannot use the scale " + quoted(request.scale) + ": " + error;
    }
    const bool mapped = !request.mapping.empty();
    // The mapping is read before the tuning is set, so a bad file of either kind leaves the tuning
    // untouched.
    if (mapped && !formats::readKeyboardMappingFile(request.mapping, mapping, error)) {
        return "cannot use the keyboard mapping " + quoted(request.mapping) + ": " + error;
    }
    tuning.set(scale.get(), mapped ? &mapping : nullptr);
    return {};
}

}  // namespace

// Everything that can be refused without writing is checked first: the performance, the tuning,
// the output's name and the sequence. The output is opened after that, so a refusal creates no
// file.
RenderOutcome renderPerformance(const RenderRequest& request) {
    std::error_code error;
    if (!fs::exists(request.input, error)) {
        return failure(RenderResult::Unreadable,
                       "cannot read " + quoted(request.input) + ": no such file");
    }
    auto contents = std::make_unique<formats::PatchContents>();
    const formats::PatchReadResult read = formats::readPatchFile(request.input, *contents);
    // Asked after the read so that a foreign file is called that, whatever the reader made of its
    // lines. An unreadable file skips the test and keeps its own message in the switch.
    if (read != formats::PatchReadResult::Unreadable && !startsAsPatchFile(request.input)) {
        return failure(RenderResult::Damaged, quoted(request.input) + " is not a patch file");
    }
    switch (read) {
        case formats::PatchReadResult::Loaded:
            break;
        case formats::PatchReadResult::BadVersion:
            return failure(
                RenderResult::Damaged,
                quoted(request.input) + " is not a Kelo VA performance this version can read");
        case formats::PatchReadResult::Damaged:
            return failure(
                RenderResult::Damaged,
                quoted(request.input) + " is damaged: a line holds a value that cannot be read");
        case formats::PatchReadResult::Unreadable:
            return failure(RenderResult::Unreadable,
                           "cannot read " + quoted(request.input) +
                               ": not a regular file, unreadable, or too large for a performance");
    }
    if (!request.scale.empty()) {
        // Goes into the contents before they are applied, so the synth receives the replaced
        // tuning along with everything else.
        const std::string refusal = readTuning(request, contents->tuning);
        if (!refusal.empty()) return failure(RenderResult::BadTuning, refusal);
    }
    // Compares the files themselves, not their names, so a link or another spelling of the path is
    // caught. An output that does not exist yet gives false, and the error code keeps the call
    // from throwing.
    if (fs::equivalent(request.input, request.output, error)) {
        return failure(RenderResult::WriteFailed,
                       "will not write the rendering over its own "
                       "performance " +
                           quoted(request.input));
    }

    if (!safeToReplaceWithWave(request.output)) {
        return failure(RenderResult::WriteFailed, "will not overwrite " + quoted(request.output) +
                                                      ": it exists and is not a WAV file");
    }

    auto synth = std::make_unique<audio::VirtualAnalogSynth>(request.rate);
    std::string name;
    formats::applyPatch(*contents, *synth, name);
    // The synth is set up by now, so the contents are freed before the long rendering; they must
    // not be used below.
    contents.reset();
    if (!hasSequence(*synth)) {
        return failure(RenderResult::NoSequence,
                       quoted(request.input) + " has no sequence to render (no step holds a note)");
    }

    // Declared before the writer, which works on its descriptor, and so destroyed after it.
    formats::ReplacementFile output;
    const std::string refusal = openOutput(request.output, output);
    if (!refusal.empty()) return failure(RenderResult::WriteFailed, refusal);
    formats::WaveFileWriter writer;
    if (!writer.open(output.descriptor(), request.rate)) {
        return failure(RenderResult::WriteFailed, "cannot write " + quoted(request.output));
    }

    // One step is a sixteenth note at the file's tempo; the passes are rendered to the frame.
    const double stepFrames = double(request.rate) * 15.0 / double(std::max(synth->tempo, 30.0f));
    // A sixteenth lasts 15 / tempo seconds: at 120 and 48000 Hz that is 6000 frames, so 16 steps
    // in 2 passes make 192000. Rounding waits until the whole length is known, so no error builds
    // up from step to step; the floor of 30 on the tempo keeps the divisor off zero.
    const auto patternFrames = static_cast<std::uint64_t>(
        std::ceil(stepFrames * double(synth->sequenceLength) * double(request.loops)));
    const auto maximumTail = static_cast<std::uint64_t>(kMaximumTailSeconds * request.rate);
    const auto silentTail = static_cast<std::uint64_t>(kSilentTailSeconds * request.rate);

    std::vector<float> block(2 * kBlockFrames);
    bool written = true;
    synth->setSequencerRunning(true);
    std::uint64_t done = 0;
    while (written && done < patternFrames) {
        // The last block is cut to what is left: 192000 frames are 187 full blocks and one of 512.
        const std::uint64_t frames = std::min(kBlockFrames, patternFrames - done);
        synth->render(block.data(), frames);
        written = writer.append(block.data(), frames);
        done += frames;
    }
    synth->setSequencerRunning(false);  // releases the held note with its own release time

    std::uint64_t tail = 0;
    std::uint64_t quiet = 0;
    // Ends at the first of three: a failed write, the longest tail allowed, or enough silence in a
    // row.
    while (written && tail < maximumTail && quiet < silentTail) {
        const std::uint64_t frames = std::min(kBlockFrames, maximumTail - tail);
        synth->render(block.data(), frames);
        written = writer.append(block.data(), frames);
        // One loud block starts the count again, so a pause between two echoes does not end the
        // tail unless it lasts the full silent time.
        quiet = blockPeak(block, frames) < kSilenceLevel ? quiet + frames : 0;
        tail += frames;
    }

    // finish stands first so that it runs even after a failed append; commit comes last and is
    // reached just when every write succeeded, so a broken rendering does not take the output's
    // place.
    written = writer.finish() && written && output.commit();
    if (!written) {
        return failure(RenderResult::WriteFailed, "cannot write " + quoted(request.output));
    }
    RenderOutcome outcome;
    outcome.result = RenderResult::Rendered;
    outcome.patternFrames = patternFrames;
    outcome.tailFrames = tail;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f",
                  double(patternFrames + tail) / double(request.rate));
    // A performance without a name is called by its file name, less the extension.
    outcome.message = "rendered " + quoted(name.empty() ? request.input.stem() : fs::path(name)) +
                      ": " + std::to_string(request.loops) + " x " +
                      std::to_string(synth->sequenceLength) + " steps and the tails, " + seconds +
                      " s at " + std::to_string(request.rate) + " Hz, to " + quoted(request.output);
    if (!request.scale.empty()) outcome.message += ", tuned by " + quoted(request.scale.filename());
    return outcome;
}

}  // namespace cli
