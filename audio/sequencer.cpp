// The 64-step monophonic sequencer, advanced sample by sample inside render: step timing carried
// in double precision, a gate of 72 % of a step, and step locks that jump (selectors) or glide.
#include <algorithm>
#include <cmath>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;

namespace {

constexpr int kMinimumLength = 16;
constexpr int kLengthStep = 16;
constexpr float kMinimumTempo = 30.0f;
constexpr float kMaximumTempo = 300.0f;
constexpr double kGateFraction = 0.72;

int clampNote(int note) {
    return note < 0 ? -1 : std::min(note, 127);
}
int clampVelocity(int velocity) {
    return velocity <= 0 ? 1 : std::min(velocity, 127);
}

}  // namespace

// A step is a sixteenth note, kept fractional so that steps never drift.
double VirtualAnalogSynth::stepSamples() const {
    return static_cast<double>(sampleRate) * 15.0 /
           std::max(static_cast<double>(tempo), static_cast<double>(kMinimumTempo));
}

void VirtualAnalogSynth::setSequenceLength(int length) {
    const int clamped = clamp(length, kMinimumLength, kSequenceStepCount);
    sequenceLength = (clamped + kLengthStep / 2) / kLengthStep * kLengthStep;
    if (currentStep >= sequenceLength) currentStep = 0;
}

void VirtualAnalogSynth::setSequenceTempo(float bpm) {
    tempo = clamp(bpm, kMinimumTempo, kMaximumTempo);
}

VaSequenceStep& VirtualAnalogSynth::sequenceStep(int index) {
    return steps[clamp(index, 0, kSequenceStepCount - 1)];
}

const VaSequenceStep& VirtualAnalogSynth::sequenceStep(int index) const {
    return steps[clamp(index, 0, kSequenceStepCount - 1)];
}

void VirtualAnalogSynth::setSequenceStepNote(int step, int note, int velocity) {
    VaSequenceStep& target = sequenceStep(step);
    target.note = clampNote(note);
    target.velocity = clampVelocity(velocity);
}

int VirtualAnalogSynth::recordSequenceNote(int step, int note, int velocity) {
    const int index = clamp(step, 0, sequenceLength - 1);
    setSequenceStepNote(index, note, velocity);
    return (index + 1) % sequenceLength;
}

void VirtualAnalogSynth::transposeSequenceStep(int step, int semitones) {
    VaSequenceStep& target = sequenceStep(step);
    target.note = transposedNote(target.note, semitones);
}

void VirtualAnalogSynth::setSequenceStepParameter(int step, VaParameter parameter, float value) {
    const int p = parameterIndex(parameter);
    if (p < 0) return;
    steps[clamp(step, 0, sequenceLength - 1)].locks[p] = clamp(value, 0.0f, 1.0f);
}

void VirtualAnalogSynth::recordParameterLock(VaParameter parameter, float value) {
    const int p = parameterIndex(parameter);
    if (p < 0 || !recording || currentStep < 0 || currentStep >= sequenceLength) return;
    steps[currentStep].locks[p] = clamp(value, 0.0f, 1.0f);
}

void VirtualAnalogSynth::clearSequence() {
    for (VaSequenceStep& step : steps)
        step = VaSequenceStep{};
    std::fill(std::begin(glideActive), std::end(glideActive), false);
    clearAllMotion();
}

void VirtualAnalogSynth::clearSequenceStep(int step) {
    const int index = clamp(step, 0, sequenceLength - 1);
    steps[index] = VaSequenceStep{};
    bridgeMotionAcrossStep(index);
}

void VirtualAnalogSynth::setSequencerRunning(bool run) {
    if (running == run) return;
    running = run;
    std::fill(std::begin(lastMotionIndex), std::end(lastMotionIndex), -1);
    std::fill(std::begin(touchActive), std::end(touchActive), false);
    std::fill(std::begin(glideActive), std::end(glideActive), false);
    currentStep = -1;
    stepProgress = 0.0f;
    if (run) {
        samplesToNextStep = 0.0;
        gateSamplesRemaining = 0.0;
    } else {
        releaseSequencerNote();  // the note keeps its normal release
    }
}

void VirtualAnalogSynth::setSequencerRecording(bool record) {
    if (recording == record) return;
    recording = record;
    std::fill(std::begin(lastMotionIndex), std::end(lastMotionIndex), -1);
    std::fill(std::begin(touchActive), std::end(touchActive), false);
    // Lock glides resume within the step that is playing.
    if (!record && running && currentStep >= 0) prepareSequenceAutomation(currentStep);
}

void VirtualAnalogSynth::alignSequencer(int step, double samplesUntil) {
    setSequencerRunning(true);
    const int length = sequenceLength;
    const int previous = ((step - 1) % length + length) % length;
    if (currentStep != previous) {
        currentStep = previous;
        prepareSequenceAutomation(currentStep);
    }
    samplesToNextStep = std::max(0.0, samplesUntil);
}

void VirtualAnalogSynth::applySequenceStep(int step) {
    const VaSequenceStep& target = sequenceStep(step);
    if (target.note < 0) return;
    sequencerNote = target.note;
    triggerVoice(target.note, target.velocity);
}

void VirtualAnalogSynth::releaseSequencerNote() {
    if (sequencerNote >= 0) releaseNote(sequencerNote);  // the pedal holds played notes only
    sequencerNote = -1;
}

// The timing part of one sample of sequencer time: the gate, the start of a step, and the phase
// within the step, which it returns. The automation of the sample follows, then the countdown.
double VirtualAnalogSynth::startSequencerFrame() {
    if (gateSamplesRemaining > 0.0) {
        gateSamplesRemaining -= 1.0;
        if (gateSamplesRemaining <= 0.0) releaseSequencerNote();
    }
    const double period = stepSamples();
    if (samplesToNextStep <= 0.0) {
        releaseSequencerNote();
        currentStep = (currentStep + 1) % sequenceLength;
        applySequenceStep(currentStep);
        prepareSequenceAutomation(currentStep);
        samplesToNextStep += period;
        gateSamplesRemaining = kGateFraction * period;
    }
    const double phase = 1.0 - samplesToNextStep / period;
    stepProgress = static_cast<float>(clamp(phase, 0.0, 1.0));
    return phase;
}

void VirtualAnalogSynth::advanceSequencer() {
    if (!running) return;
    const double phase = startSequencerFrame();
    updateSequenceAutomation(phase);
    updateMotionAutomation(phase);
    samplesToNextStep -= 1.0;
}

// Advances the sequencer over up to frames samples and keeps the settings of each: the voices then
// render them as one block. Notes start and end only in the block's first frame, so the block
// stops before the next frame that starts a step or ends a gate; glides and motion move the
// parameters frame by frame within it, as they do sample by sample. Returns the block's length.
int VirtualAnalogSynth::advanceSequencerBlock(int frames) {
    AutomatedParameters glides;
    AutomatedParameters lanes;
    unsigned moving = 0;  // the parts of the settings that the automation moves
    for (int frame = 0; frame < frames; ++frame) {
        if (frame > 0) {
            const bool gateEnds = gateSamplesRemaining > 0.0 && gateSamplesRemaining - 1.0 <= 0.0 &&
                                  sequencerNote >= 0;
            if (gateEnds || samplesToNextStep <= 0.0) return frame;
        }
        const double phase = startSequencerFrame();
        if (frame == 0) {
            // Which parameters glide and which follow motion changes only at a step start or
            // between render calls.
            for (int p = 0; p < kParameterCount; ++p) {
                if (touchActive[p]) continue;
                if (glideActive[p]) addAutomatedParameter(glides, p);
                if (motionActive[p]) addAutomatedParameter(lanes, p);
                if (glideActive[p] || motionActive[p]) moving |= lanePartsOf(p);
            }
            // No voice starts its attack within a block, so without a voice attacking or
            // decaying now, the attack and decay rates of this frame serve the whole block.
            if (!anyVoiceRises(&Voice::ampStage)) moving &= ~kAmpRisePart;
            if (!anyVoiceRises(&Voice::filterStage)) moving &= ~kFilterRisePart;
        }
        automateFrame(phase, glides, lanes);
        samplesToNextStep -= 1.0;
        if (frame == 0) {
            prepareLaneSettings(frameSettings[0]);
        } else {
            frameSettings[frame] = frameSettings[frame - 1];
            prepareLaneSettings(frameSettings[frame], moving);
        }
        captureMixSettings(mixSettings[frame]);
    }
    return frames;
}

void VirtualAnalogSynth::prepareSequenceAutomation(int step) {
    const int length = sequenceLength;
    const int s = clamp(step, 0, length - 1);
    for (int p = 0; p < kParameterCount; ++p) {
        glideActive[p] = false;
        if (motionActive[p]) continue;  // recorded motion overrides the locks

        int earlier = -1;
        for (int back = 0; back < length; ++back) {
            const int candidate = (s - back + length) % length;
            if (steps[candidate].locks[p] >= 0.0f) {
                earlier = candidate;
                break;
            }
        }
        if (earlier < 0) continue;

        const auto parameter = static_cast<VaParameter>(p);
        if (!supportsMotionAutomation(parameter)) {
            playParameterValue(parameter, steps[earlier].locks[p]);
            continue;
        }
        int later = earlier;
        int span = length;
        for (int ahead = 1; ahead <= length; ++ahead) {
            const int candidate = (earlier + ahead) % length;
            if (steps[candidate].locks[p] >= 0.0f) {
                later = candidate;
                span = ahead;
                break;
            }
        }
        GlideRamp& ramp = glideRamps[p];
        ramp.from = steps[earlier].locks[p];
        ramp.change = steps[later].locks[p] - ramp.from;
        ramp.offset = (s - earlier + length) % length;
        ramp.span = std::max(span, 1);
        glideActive[p] = true;
    }
}

float VirtualAnalogSynth::glideValue(int p, double phase) const {
    return glideRamps[p].at(clamp(phase, 0.0, 1.0));
}

void VirtualAnalogSynth::updateSequenceAutomation(double phase) {
    for (int p = 0; p < kParameterCount; ++p) {
        if (!glideActive[p] || touchActive[p]) continue;
        playParameterValue(static_cast<VaParameter>(p), glideValue(p, phase));
    }
}

}  // namespace audio
