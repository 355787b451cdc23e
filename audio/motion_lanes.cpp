// Motion lanes: 32 points per step for each parameter, recorded while a held control moves with
// the sequencer running in record mode, and played back point to point above any step locks.
#include <algorithm>
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;

namespace {

// Each lane is a loop of values addressed as step × kPoints + point, and the pattern length sets
// how much of it is in use. Recording turns the running step and its progress into such an
// address, and draws a line from the previous recorded value so that no point passed in between is
// skipped. Playback finds the same address from the phase, blends two neighbouring points and
// hands the result on as a parameter value. A touch flag for each parameter keeps playback off
// while it is set, and the last index and value link one recorded value to the next until the
// touch ends.
constexpr int kPoints = VirtualAnalogSynth::kMotionPointsPerStep;

// The lane index of a parameter that can carry motion, or −1.
int motionIndex(VaParameter parameter) {
    return VirtualAnalogSynth::supportsMotionAutomation(parameter) ? parameterIndex(parameter) : -1;
}

}  // namespace

void VirtualAnalogSynth::setMotionPoint(VaParameter parameter, int index, float value) {
    const int p = motionIndex(parameter);
    if (p < 0 || index < 0 || index >= kMotionLaneLength) return;
    const float v = clamp(value, 0.0f, 1.0f);
    // The first point of an inactive lane fills the whole lane. Clearing leaves old values in the
    // array, so without this fill they would be heard again around the new point.
    if (!motionActive[p]) {
        std::fill(std::begin(motionLanes[p]), std::end(motionLanes[p]), v);
        motionActive[p] = true;
    }
    motionLanes[p][index] = v;
}

void VirtualAnalogSynth::setMotionLane(VaParameter parameter,
                                       const float (&values)[kMotionLaneLength]) {
    const int p = motionIndex(parameter);
    if (p < 0) return;
    for (int index = 0; index < kMotionLaneLength; ++index)
        motionLanes[p][index] = clamp(values[index], 0.0f, 1.0f);
    motionActive[p] = true;
}

const float* VirtualAnalogSynth::motionLane(VaParameter parameter) const {
    const int p = parameterIndex(parameter);
    // The pointer leads to the live lane, so later recording shows through it. An inactive lane
    // gives null even though its array still holds values.
    return p >= 0 && motionActive[p] ? motionLanes[p] : nullptr;
}

float VirtualAnalogSynth::motionPoint(VaParameter parameter, int index) const {
    const int p = parameterIndex(parameter);
    // The writers here clamp to 0..1, so −1 cannot be mistaken for a recorded value.
    if (p < 0 || index < 0 || index >= kMotionLaneLength || !motionActive[p]) return -1.0f;
    return motionLanes[p][index];
}

bool VirtualAnalogSynth::hasMotion(VaParameter parameter) const {
    const int p = parameterIndex(parameter);
    return p >= 0 && motionActive[p];
}

int VirtualAnalogSynth::motionLaneCount() const {
    return static_cast<int>(std::count(std::begin(motionActive), std::end(motionActive), true));
}

void VirtualAnalogSynth::clearParameterMotion(VaParameter parameter) {
    const int p = parameterIndex(parameter);
    if (p < 0) return;
    // Only the flags and the recording position are reset. The stale points stay unread because
    // the readers check motionActive first.
    motionActive[p] = false;
    touchActive[p] = false;
    lastMotionIndex[p] = -1;
    lastMotionValue[p] = 0.0f;
}

void VirtualAnalogSynth::clearAllMotion() {
    for (int p = 0; p < kParameterCount; ++p)
        clearParameterMotion(static_cast<VaParameter>(p));
}

void VirtualAnalogSynth::beginParameterTouch(VaParameter parameter) {
    const int p = parameterIndex(parameter);
    // Outside recording a touch is ignored, so existing motion keeps moving the parameter.
    if (p >= 0 && recording && running) touchActive[p] = true;
}

void VirtualAnalogSynth::beginControllerTouch(VaParameter parameter) {
    const int p = parameterIndex(parameter);
    // Unlike beginParameterTouch this does not ask for recording, so a controller also holds
    // playback off while the pattern merely plays.
    if (p >= 0 && running) touchActive[p] = true;
}

void VirtualAnalogSynth::endParameterTouch(VaParameter parameter) {
    const int p = parameterIndex(parameter);
    if (p < 0) return;
    touchActive[p] = false;
    // Forgetting the index ends the line. The next touch starts with a single point instead of
    // drawing from where this one stopped.
    lastMotionIndex[p] = -1;
}

void VirtualAnalogSynth::recordParameterMotion(VaParameter parameter, float value) {
    const int p = motionIndex(parameter);
    if (p < 0 || !recording || !running || currentStep < 0 || currentStep >= sequenceLength) {
        return;
    }
    // A recorded value counts as a touch by itself, otherwise playback would overwrite the
    // parameter between two recorded values.
    touchActive[p] = true;
    // Progress 0.5 gives point 16, so step 3 writes index 112. Progress 1.0 would give 32, the
    // next step's first point, and is held at 31.
    const int point =
        std::min(static_cast<int>(clamp(stepProgress, 0.0f, 1.0f) * kPoints), kPoints - 1);
    const int index = currentStep * kPoints + point;
    const float v = clamp(value, 0.0f, 1.0f);

    if (motionActive[p] && lastMotionIndex[p] >= 0) {
        // Every point passed since the previous value is filled by a straight line ending at v,
        // also across the end of the pattern.
        const int total = sequenceLength * kPoints;
        const int last = lastMotionIndex[p];
        // With 16 steps the total is 512. Going from index 510 to 2 gives a gap of 4, which fills
        // 511, 0, 1 and 2. A gap of 0 means the same point again, which simply takes the newer
        // value.
        const int gap = (index - last + total) % total;
        const float from = lastMotionValue[p];
        if (gap == 0) motionLanes[p][index] = v;
        // Starting at 1 leaves the previous point as it was. From 0.2 to 0.6 over a gap of 4 the
        // points become 0.3, 0.4, 0.5 and 0.6.
        for (int k = 1; k <= gap; ++k) {
            motionLanes[p][(last + k) % total] =
                from + (v - from) * static_cast<float>(k) / static_cast<float>(gap);
        }
    } else {
        setMotionPoint(parameter, index, v);
    }
    lastMotionIndex[p] = index;
    lastMotionValue[p] = v;
}

float VirtualAnalogSynth::motionValue(int p, int first, int second, float fraction) const {
    const float a = motionLanes[p][first];
    const float b = motionLanes[p][second];
    return a + (b - a) * fraction;
}

void VirtualAnalogSynth::updateMotionAutomation(double phase) {
    const int total = sequenceLength * kPoints;
    if (currentStep < 0 || total <= 0) return;
    const double x = (currentStep + clamp(phase, 0.0, 1.0)) * kPoints;
    const double whole = std::floor(x);
    // Step 2 at phase 0.26 gives x = 72.32, so points 72 and 73 are blended with fraction 0.32.
    // The remainders make the last point run into the first, and phase 1.0 of the last step reads
    // point 0.
    const int first = static_cast<int>(whole) % total;
    const int second = (first + 1) % total;
    const auto fraction = static_cast<float>(x - whole);
    for (int p = 0; p < kParameterCount; ++p) {
        if (!motionActive[p] || touchActive[p]) continue;
        playParameterValue(static_cast<VaParameter>(p), motionValue(p, first, second, fraction));
    }
}

void VirtualAnalogSynth::addAutomatedParameter(AutomatedParameters& list, int parameter) {
    list.parameter[list.count] = parameter;
    // Looking the field up once here spares the switch on every sample. The pointer refers to a
    // member of this object, so a list is valid only for the synth that built it.
    list.field[list.count] = plainParameterField(static_cast<VaParameter>(parameter));
    ++list.count;
}

// What playParameterValue does, straight into the field where there is one.
void VirtualAnalogSynth::setAutomatedValue(const AutomatedParameters& list, int index,
                                           float value) {
    if (float* field = list.field[index]) {
        *field = clamp(value, 0.0f, 1.0f);
    } else {
        playParameterValue(static_cast<VaParameter>(list.parameter[index]), value);
    }
}

// One sample of lock glides, then motion playback, for the parameters listed (those without a
// touch, in parameter order): what updateSequenceAutomation and updateMotionAutomation do,
// without looking at the others.
void VirtualAnalogSynth::automateFrame(double phase, const AutomatedParameters& glides,
                                       const AutomatedParameters& lanes) {
    // Glides are written before lanes, so a parameter in both lists ends the sample on its motion
    // value. Glides also run when there is no lane to play.
    const double position = clamp(phase, 0.0, 1.0);
    for (int i = 0; i < glides.count; ++i)
        setAutomatedValue(glides, i, glideRamps[glides.parameter[i]].at(position));
    const int total = sequenceLength * kPoints;
    if (lanes.count == 0 || currentStep < 0 || total <= 0) return;
    const double x = (currentStep + position) * kPoints;
    const double whole = std::floor(x);
    const int first = static_cast<int>(whole) % total;
    const int second = (first + 1) % total;
    const auto fraction = static_cast<float>(x - whole);
    for (int i = 0; i < lanes.count; ++i)
        setAutomatedValue(lanes, i, motionValue(lanes.parameter[i], first, second, fraction));
}

void VirtualAnalogSynth::bridgeMotionAcrossStep(int step) {
    const int total = sequenceLength * kPoints;
    if (total <= 0) return;
    const int base = clamp(step, 0, sequenceLength - 1) * kPoints;
    const int previous = (base - 1 + total) % total;
    const int next = (base + kPoints) % total;
    for (int p = 0; p < kParameterCount; ++p) {
        if (!motionActive[p]) continue;
        // Both ends are read before the step is overwritten. In a one-step pattern they are points
        // 31 and 0 of that same step.
        const float a = motionLanes[p][previous];
        const float c = motionLanes[p][next];
        // The 32 new points lie between two outer ones, which makes 33 intervals. From 0 to 0.33
        // they run from 0.01 to 0.32. The divisor has to follow kPoints + 1.
        for (int k = 1; k <= kPoints; ++k) {
            motionLanes[p][base + k - 1] =
                clamp(a + (c - a) * static_cast<float>(k) / 33.0f, 0.0f, 1.0f);
        }
    }
}

}  // namespace audio
