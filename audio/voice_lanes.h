// What the voice kernel works on: up to four voices' state side by side (one lane each), the
// settings of every frame it renders, and what each lane leaves in each frame. Plain arrays, so
// that the engine gathers and scatters voices without knowing the instruction set in use.
#pragma once

#include <cstdint>

#include "audio/dsp_math.h"
#include "audio/va_parameter.h"

namespace audio {

inline constexpr int kVoiceLanes = 4;
inline constexpr int kLaneBlockFrames = 64;

// The settings the voices use in one frame, derived from the parameters.
struct LaneSettings {
    dsp::EnvelopeRates amp;
    dsp::EnvelopeRates filter;
    float lfoIncrement[2] = {};
    float lfoAmount[2] = {};
    VaLfoShape lfoShape[2] = {};
    VaLfoDestination lfoDestination[2] = {};
    int routedLfos[2] = {};  // the LFOs whose value reaches a destination, in order
    int routedLfoCount = 0;
    bool modulates[kLfoDestinationCount] = {};  // an LFO with an amount is routed there
    double tuneRatio[2] = {};
    float oscillatorShape[2] = {};
    dsp::ShapeMorph morph[2];  // for the unmodulated shapes
    float pulseWidth = 0.5f;
    float sync = 0.0f;
    float crossMod = 0.0f;
    float mixer[3] = {};
    VaNoiseType noiseType = VaNoiseType::Pink;
    bool drive = false;
    dsp::DriveCurve driveCurve;
    dsp::ResonanceCurve resonance;
    float cutoffBaseHz = 0.0f;
    float envelopeAmount = 0.0f;
    float keyTracking = 0.0f;
    float pressureGain = 1.0f;
    float pitchBend = 0.0f;
    float centreGain = 0.0f;     // either side of an unmodulated pan, √0.5
    double unisonRatio[5] = {};  // the speed of each unison phase relative to the main one
    // From the sample rate.
    double rate = 48000.0;
    float maximumCutoffHz = 0.0f;
};

// Four voices' state, field by field, lane by lane. Lanes without a voice hold a silent voice.
struct alignas(32) VoiceGroup {
    double osc1Phase[5][kVoiceLanes];
    double osc2Phase[5][kVoiceLanes];
    double lfoPhase[2][kVoiceLanes];
    float lfoHeld[2][kVoiceLanes];
    std::uint32_t lfoRandom[2][kVoiceLanes];
    std::int32_t ampStage[kVoiceLanes];
    std::int32_t filterStage[kVoiceLanes];
    float ampLevel[kVoiceLanes];
    float filterLevel[kVoiceLanes];
    float ampReleaseStep[kVoiceLanes];
    float filterReleaseStep[kVoiceLanes];
    float filterBand[kVoiceLanes];
    float filterLow[kVoiceLanes];
    float pinkState[kVoiceLanes];
    std::uint32_t noiseState[kVoiceLanes];
    float notePitch[kVoiceLanes];  // what the voice's key plays, as a note number (KeyPitches)
    float velocityGain[kVoiceLanes];
    std::int32_t hasVoice[kVoiceLanes];  // -1 where the lane holds a voice, 0 where it idles
    // The voice's memoised values (see VirtualAnalogSynth::Voice).
    float pitchSemitones[kVoiceLanes];
    double pitchRatio[2][kVoiceLanes];
    double increment[2][5][kVoiceLanes];
    float cutoffOctavesInput[kVoiceLanes];
    float cutoffOctavesOutput[kVoiceLanes];
    float tuningInput[kVoiceLanes];
    float tuningGain[kVoiceLanes];
    float tuningInputFade[kVoiceLanes];
    float tuningLowness[kVoiceLanes];
};

// What the lanes leave in each frame: their stereo output and the values of the LFOs routed to
// the delay (by routed LFO), 0 where a lane has no voice or its voice has ended. A lane's voice
// sounds in the frames before endFrame; it ended in that frame if endFrame < frames, and then
// ended holds its state as it was at that moment.
struct GroupOutput {
    float left[kLaneBlockFrames][kVoiceLanes];
    float right[kLaneBlockFrames][kVoiceLanes];
    float delayModulation[2][kLaneBlockFrames][kVoiceLanes];
    int endFrame[kVoiceLanes];
    VoiceGroup ended[kVoiceLanes];
};

// Renders frames (at most kLaneBlockFrames) of the group's voices; frame n uses
// settings[n × settingsStride], so a stride of 0 holds one set of settings for the whole block.
using VoiceGroupRenderer = void (*)(VoiceGroup& group, const LaneSettings* settings,
                                    int settingsStride, int frames, GroupOutput& out);

// Sines of a block of arguments, each as the library's sin() rounded to a float; the arguments
// run on to a whole number of four-lane groups, and as many sines are written.
using SineBlockRenderer = void (*)(const double* arguments, int count, float* sines);

namespace dsp {

// How far a fully opened LFO moves each destination.
inline constexpr float kLfoPitchSemitones = 12.0f;
inline constexpr float kLfoShapeDepth = 0.35f;
inline constexpr float kLfoPulseWidthDepth = 0.42f;
inline constexpr float kLfoCutoffOctaves = 4.0f;
inline constexpr float kLfoAmpDepth = 0.72f;
inline constexpr float kLfoPanDepth = 0.48f;
inline constexpr float kLfoDelaySeconds = 0.05f;

inline constexpr float kFilterEnvelopeOctaves = 4.2f;
inline constexpr float kCrossModCycles = 0.2f;

inline constexpr float kDecayEndDistance = 0.0001f;
inline constexpr float kReleaseEndLevel = 0.00001f;
// Even a release that starts from 0 moves, so it always reaches Idle.
inline constexpr float kMinimumReleaseStep = 0.0000001f;

inline constexpr float kFilterStateLimit = 12.0f;
inline constexpr float kFilterInputLimit = 8.0f;
inline constexpr float kSelfOscillationAmplitude = 0.52f;
inline constexpr float kLowCutoffBoost = 0.3f;  // the held amplitude rises up to 30 % below 200 Hz
inline constexpr float kStartNudge = 0.0012f;

// The odd-harmonic weights of the triangle wave (oscillators.cpp).
const float* vintageTriangleCoefficients();
inline constexpr int kTriangleHarmonics = 32;
}  // namespace dsp

}  // namespace audio
