// The delay through a silence, when no voice sounds and the lines hold nothing audible: the lines
// are neither read nor written, while the wobble's phase and the delay time's glide move on as they
// would frame by frame, so that the echoes of the next note come at the very same times. With the
// settings held still that takes next to no work per frame (see renderSilentBlock).
#include <algorithm>
#include <cstring>

#include "audio/baseline_lanes.h"
#include "audio/delay_glide.h"
#include "audio/phase_advance.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

namespace {

namespace lanes = generic;

// Two chains of the glide started at its bounds come closer by 0.18 % a frame, so bounds even 2^30
// float steps apart are within one step of each other after some 11 500 frames of wobbling
// targets, and the wobble's rounding then soon makes them the same float: they meet within this
// many frames. The phase is kept at each multiple of it, so that a silence's glide can be found
// from its last frames alone.
constexpr std::uint64_t kCheckpointFrames = 16384;
// A silence longer than this brings its glide up to date and starts over, which bounds the work
// of the rare silence whose chains did not meet.
constexpr std::uint64_t kLongestRun = 16 * kCheckpointFrames;
// The glide is a monotone function of where it starts as long as its targets lie within this
// factor of one another (its rounding steps then stay far below the distance between two floats).
constexpr float kBracketSpan = 64.0f;
// Chains meet where the wobble swings the target over many float steps of the glide: a target
// that hardly moves holds each chain wherever its last step fell short of a float.
constexpr float kSwingInFloatSteps = 16384.0f;

// The distance from x to the next float up, for a positive normal x.
float floatStep(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = (bits & 0x7F800000u) - (23u << 23);
    float step;
    std::memcpy(&step, &bits, sizeof step);
    return step;
}

}  // namespace

// The targets of the frames of settings that hold still, four at a time, each as
// delayTargetSamples computes it without voice modulation; returns how many it gave (a multiple of
// four).
int VirtualAnalogSynth::heldTargets(const MixSettings& held, const float* wobbles, int frames,
                                    float* targets) {
    const std::size_t length = delayLeft.size();
    delayTargetSamples(held, 0.0f, 0.0f, length);  // brings the base time up to date
    const lanes::F base = lanes::splat(delayBaseSeconds.output);
    const lanes::F rate = lanes::splat(static_cast<float>(sampleRate));
    const lanes::F shortest = lanes::splat(2.0f);
    const lanes::F longest = lanes::splat(static_cast<float>(length - 3));
    int frame = 0;
    for (; frame + lanes::kLanes <= frames; frame += lanes::kLanes) {
        const lanes::F wobble = lanes::load<lanes::F>(wobbles + frame);
        const lanes::F target =
            (base + wobble * held.delayModulation * dsp::kDelayModulationDepthSeconds + 0.0f) *
            rate;
        const lanes::F atLeast = lanes::select(shortest < target, target, shortest);
        lanes::store(targets + frame, lanes::select(atLeast < longest, atLeast, longest));
    }
    return frame;
}

// The lines are neither read nor written, and the write position moves on by the frames skipped.
// The time glide runs frame by frame as in renderDelayFrame, on the wobble's sines (delayWobbles).
void VirtualAnalogSynth::renderSilence(const MixSettings* settings, int settingsStride, int frames,
                                       const float* wobbles, float* out) {
    std::fill(out, out + 2 * frames, 0.0f);
    const std::size_t length = delayLeft.size();
    if (length == 0 || delayRight.size() != length) return;

    // The targets first, then the glide alone, which waits on itself from frame to frame.
    float targets[kRenderBlockFrames];
    int frame = 0;
    if (settingsStride == 0) frame = heldTargets(settings[0], wobbles, frames, targets);
    for (; frame < frames; ++frame) {
        targets[frame] =
            delayTargetSamples(settings[frame * settingsStride], wobbles[frame], 0.0f, length);
    }
    float smoothed = delaySmoothedSamples;
    for (int frame = 0; frame < frames; ++frame)
        smoothed = dsp::glideDelayTime(smoothed, targets[frame]);
    delaySmoothedSamples = smoothed;

    delayWriteIndex = (delayWriteIndex + static_cast<std::size_t>(frames)) % length;
}

// A silent block whose settings hold still. Without modulation the target stands still: the glide
// runs until it stops moving, and from then on nothing does but the phase, which moves many frames
// at a time to the very double that frame-by-frame steps give. With modulation the glide's work
// waits until the silence ends: what the glide reaches then depends only on its last few thousand
// frames (endSilentRun). Returns false, having done nothing, where that cannot be told exactly;
// the block then renders frame by frame.
bool VirtualAnalogSynth::renderSilentBlock(const MixSettings& held, int frames, float* out) {
    const std::size_t length = delayLeft.size();
    if (length == 0 || delayRight.size() != length) return false;
    SilentRun& run = silentRun;
    if (run.open && (std::memcmp(&run.delayTime, &held.delayTime, sizeof held.delayTime) != 0 ||
                     std::memcmp(&run.delayModulation, &held.delayModulation,
                                 sizeof held.delayModulation) != 0)) {
        endSilentRun();
    }
    const double increment = dsp::delayWobbleIncrement(held.delayModulation, sampleRate);
    const auto count = static_cast<std::uint64_t>(frames);
    if (held.delayModulation == 0.0f) {
        // The wobble times zero adds nothing to the target.
        const float target = delayTargetSamples(held, 0.0f, 0.0f, length);
        float smoothed = delaySmoothedSamples;
        for (int frame = 0; frame < frames; ++frame) {
            const float next = dsp::glideDelayTime(smoothed, target);
            if (next == smoothed) break;  // and so it stays
            smoothed = next;
        }
        delaySmoothedSamples = smoothed;
        delayLfoPhase = dsp::advancePhaseFrames(delayLfoPhase, increment, count);
    } else {
        if (!run.open) {
            const float lowest = delayTargetSamples(held, -1.0f, 0.0f, length);
            const float highest = delayTargetSamples(held, 1.0f, 0.0f, length);
            const float low = std::min(lowest, delaySmoothedSamples);
            const float high = std::max(highest, delaySmoothedSamples);
            if (!(high <= kBracketSpan * low) ||
                !(highest - lowest >= kSwingInFloatSteps * floatStep(high)) ||
                (run.unmet && run.delayTime == held.delayTime &&
                 run.delayModulation == held.delayModulation)) {
                return false;
            }
            run = {true,
                   false,
                   held.delayTime,
                   held.delayModulation,
                   delayLfoPhase,
                   delaySmoothedSamples,
                   low,
                   high,
                   0,
                   {delayLfoPhase, delayLfoPhase},
                   {0, 0}};
        }
        std::uint64_t left = count;
        while (left > 0) {
            const std::uint64_t boundary = (run.frames / kCheckpointFrames + 1) * kCheckpointFrames;
            const std::uint64_t step = std::min(left, boundary - run.frames);
            delayLfoPhase = dsp::advancePhaseFrames(delayLfoPhase, increment, step);
            run.frames += step;
            left -= step;
            if (run.frames == boundary) {
                run.checkpointPhase[0] = run.checkpointPhase[1];
                run.checkpointFrame[0] = run.checkpointFrame[1];
                run.checkpointPhase[1] = delayLfoPhase;
                run.checkpointFrame[1] = run.frames;
            }
        }
        if (run.frames >= kLongestRun) endSilentRun();
    }
    std::fill(out, out + 2 * frames, 0.0f);
    delayWriteIndex = (delayWriteIndex + count % length) % length;
    return true;
}

// The glide of a silence with modulation brought up to date. Started anywhere between the lowest
// and highest value it can hold, it reaches the same float at the end as from where it truly was,
// once two chains started at those bounds have met, for every float step of the glide keeps the
// order of its starting points: the true glide lies between them from frame to frame. So the
// chains start at a kept phase one or two checkpoints back, and only where they have not met does
// the glide run from the start of the silence.
void VirtualAnalogSynth::endSilentRun() {
    SilentRun& run = silentRun;
    if (!run.open) return;
    run.open = false;
    MixSettings held;
    held.delayTime = run.delayTime;
    held.delayModulation = run.delayModulation;
    const double increment = dsp::delayWobbleIncrement(held.delayModulation, sampleRate);
    const std::uint64_t from = run.checkpointFrame[0];
    if (from > 0 && run.frames - from >= kCheckpointFrames) {
        float chains[2] = {run.lowest, run.highest};
        glideThrough(held, run.checkpointPhase[0], increment, run.frames - from, chains, 2);
        if (chains[0] == chains[1]) {
            delaySmoothedSamples = chains[0];
            return;
        }
        run.unmet = true;  // these settings render their silences frame by frame from now on
    }
    float chain = run.startSmoothed;
    glideThrough(held, run.startPhase, increment, run.frames, &chain, 1);
    delaySmoothedSamples = chain;
}

// Glides `count` chains (one or two) through `frames` frames of the held settings, the wobble
// starting at `phase`, block by block as a silence renders them.
void VirtualAnalogSynth::glideThrough(const MixSettings& held, double phase, double increment,
                                      std::uint64_t frames, float* chains, int count) {
    double arguments[kRenderBlockFrames + lanes::kLanes];
    float wobbles[kRenderBlockFrames + lanes::kLanes];
    float targets[kRenderBlockFrames];
    const std::size_t length = delayLeft.size();
    while (frames > 0) {
        const int block = static_cast<int>(std::min<std::uint64_t>(frames, kRenderBlockFrames));
        frames -= static_cast<std::uint64_t>(block);
        for (int frame = 0; frame < block; ++frame) {
            phase = dsp::advancePhase(phase, increment);
            arguments[frame] = dsp::kTwoPi * phase;
        }
        for (int frame = block; frame % lanes::kLanes != 0; ++frame)
            arguments[frame] = 0.0;
        sineRenderer(arguments, block, wobbles);
        int frame = heldTargets(held, wobbles, block, targets);
        for (; frame < block; ++frame)
            targets[frame] = delayTargetSamples(held, wobbles[frame], 0.0f, length);
        if (count == 2) {
            float low = chains[0];
            float high = chains[1];
            for (frame = 0; frame < block; ++frame) {
                low = dsp::glideDelayTime(low, targets[frame]);
                high = dsp::glideDelayTime(high, targets[frame]);
            }
            chains[0] = low;
            chains[1] = high;
        } else {
            float smoothed = chains[0];
            for (frame = 0; frame < block; ++frame)
                smoothed = dsp::glideDelayTime(smoothed, targets[frame]);
            chains[0] = smoothed;
        }
    }
}

}  // namespace audio
