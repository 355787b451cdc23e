// FROZEN REFERENCE: the engine as it rendered before voices moved into SIMD lanes; tests compare
// the engine against it. Never edit, never format: its sound is the contract.
// The 12-voice virtual-analog engine: parameters, voices, the per-sample render loop, oscillators,
// envelopes, LFOs, drive, filter, stereo delay, the step sequencer and its motion lanes. Each DSP
// piece lives in its own source file of this one class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/reference_engine/dsp_math.h"
#include "tests/reference_engine/va_parameter.h"

namespace reference {

class VirtualAnalogSynth {
public:
    static constexpr int kVoiceCount = 12;
    static constexpr int kMotionPointsPerStep = 32;
    static constexpr int kMotionLaneLength = kSequenceStepCount * kMotionPointsPerStep;
    static constexpr int kMinimumSampleRate = 8000;

    enum class EnvelopeStage : std::int32_t { Attack, Decay, Sustain, Release, Idle };

    template <typename T, typename Input = float>
    using Memo = dsp::Memo<T, Input>;

    struct Voice {
        bool active = false;
        std::int32_t note = 0;
        std::int32_t velocity = 0;
        std::uint64_t serial = 0;
        double osc1Phase[5] = {};
        double osc2Phase[5] = {};
        double lfoPhase[2] = {};
        float lfoHeld[2] = {};
        std::uint32_t lfoRandom[2] = {};
        EnvelopeStage ampStage = EnvelopeStage::Attack;
        EnvelopeStage filterStage = EnvelopeStage::Attack;
        float ampLevel = 0.0f;
        float filterLevel = 0.0f;
        float ampReleaseStep = 0.0f;
        float filterReleaseStep = 0.0f;
        float filterBand = 0.0f;
        float filterLow = 0.0f;
        float pinkState = 0.0f;
        std::uint32_t noiseState = 0;

        // Memoised by exact input, so they never change a sample: the oscillator increments for
        // a pitch, 2^octaves of the cutoff modulation, and the filter's tuning for a cutoff.
        dsp::PitchIncrements pitch;
        Memo<float> cutoffOctaves;
        Memo<dsp::FilterTuning> filterTuning;
    };

    explicit VirtualAnalogSynth(int sampleRate);

    // Parameter model.
    float parameterValue(VaParameter parameter) const;
    void setParameterValue(VaParameter parameter, float value);
    VaOscillatorSettings& oscillator(int index);
    const VaOscillatorSettings& oscillator(int index) const;
    VaLfoSettings& lfo(int index);
    const VaLfoSettings& lfo(int index) const;
    void setMixerLevel(int index, float level);
    float mixerLevel(int index) const;
    void setPulseWidth(float width);
    void setSyncAmount(float amount);
    void setCrossModAmount(float amount);
    void setMasterLevel(float level);
    static float tuningSemitones(float control);
    static float quantizeTuningControl(float control);
    static float cutoffFrequency(float control);
    float envelopeSeconds(float control, bool release) const;
    static bool supportsMotionAutomation(VaParameter parameter);

    // Voices and rendering.
    void setOutputSampleRate(int rate);
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void allNotesOff();
    void triggerVoice(int note, int velocity);
    Voice& acquireVoice(int note);
    void render(float* out, std::uint64_t frames);
    const Voice& voice(int index) const;

    // Oscillators and noise.
    float waveformSample(VaWaveform waveform, double phase, double increment,
                         float pulseWidth) const;
    float renderOscillator(Voice& voice, int index, double frequency, float shape, float pulseWidth,
                           float syncReset, float phaseOffset, bool& wrapped);
    float renderNoise(Voice& voice);

    // Envelopes, LFOs and the filter.
    float advanceEnvelope(float& level, EnvelopeStage& stage, float& releaseStep,
                          const VaEnvelopeParameters& envelope);
    float renderLfo(Voice& voice, int index);
    float filterSample(Voice& voice, float input, float cutoffHz, float resonance);
    // The drive step of the render loop: saturates one mixed sample by the drive setting.
    float driveSample(float mix);

    // Stereo delay: one frame of dry input in, the two wet taps out (the render loop's last step).
    void resetDelay();
    void renderDelayFrame(float dryLeft, float dryRight, float modulationSeconds, float& wetLeft,
                          float& wetRight);
    std::size_t delayLineLength() const { return delayLeft.size(); }

    // Step sequencer and parameter locks.
    void setSequenceLength(int length);
    void setSequenceTempo(float bpm);
    VaSequenceStep& sequenceStep(int index);
    const VaSequenceStep& sequenceStep(int index) const;
    void setSequenceStepNote(int step, int note, int velocity);
    int recordSequenceNote(int step, int note, int velocity);
    void transposeSequenceStep(int step, int semitones);
    void setSequenceStepParameter(int step, VaParameter parameter, float value);
    void recordParameterLock(VaParameter parameter, float value);
    void clearSequence();
    void clearSequenceStep(int step);
    void setSequencerRunning(bool run);
    void setSequencerRecording(bool record);
    void applySequenceStep(int step);
    void advanceSequencer();
    void prepareSequenceAutomation(int step);
    void updateSequenceAutomation(double phase);

    // Motion automation lanes.
    void setMotionPoint(VaParameter parameter, int index, float value);
    float motionPoint(VaParameter parameter, int index) const;
    bool hasMotion(VaParameter parameter) const;
    int motionLaneCount() const;
    void clearParameterMotion(VaParameter parameter);
    void clearAllMotion();
    void beginParameterTouch(VaParameter parameter);
    void endParameterTouch(VaParameter parameter);
    void recordParameterMotion(VaParameter parameter, float value);
    void updateMotionAutomation(double phase);
    void bridgeMotionAcrossStep(int step);

private:
    struct EnvelopeCurve {
        Memo<float> attackStep;
        Memo<float> decayDivisor;
    };

    // The settings as the voices use them, derived once for a block of frames: nothing can change
    // a setting inside a block.
    struct VoiceBlock {
        dsp::EnvelopeRates amp;
        dsp::EnvelopeRates filter;
        float lfoIncrement[2] = {};
        float lfoAmount[2] = {};
        VaLfoShape lfoShape[2] = {};
        VaLfoDestination lfoDestination[2] = {};
        double tuneRatio[2] = {};
        float oscillatorShape[2] = {};
        dsp::ShapeMorph morph[2];                   // for the unmodulated shapes
        bool modulates[kLfoDestinationCount] = {};  // an LFO with an amount is routed there
        int routedLfos[2] = {};  // the LFOs whose value reaches a destination, in order
        int routedLfoCount = 0;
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
    };

    // What the voices leave in one output frame.
    struct FrameSums {
        float left = 0.0f;
        float right = 0.0f;
        float delayModulation = 0.0f;  // sum of the voice LFOs routed to the delay
        int delayModulationCount = 0;
        int voices = 0;
    };
    static constexpr int kRenderBlockFrames = 64;

    void prepareVoiceBlock(VoiceBlock& block);
    void updatePitch(Voice& voice, const VoiceBlock& block, float pitchModulation);
    void renderVoice(Voice& voice, const VoiceBlock& block, FrameSums* sums, int frames);
    void mixFrame(const FrameSums& sum, float* out);
    void resetVoiceToIdle(Voice& voice);
    void releaseVoice(Voice& voice, float ampSamples, float filterSamples);
    dsp::EnvelopeRates envelopeRates(const VaEnvelopeParameters& envelope);
    float lfoIncrement(int index);
    double tuneRatio(int index);
    const dsp::ShapeMorph& shapeMorph(int index, float shape);
    const dsp::ResonanceCurve& resonanceCurve(float resonance);
    const dsp::DriveCurve& driveCurve(float amount);
    const dsp::FilterTuning& filterTuning(Voice& voice, float fc);
    const dsp::PanGains& panGains(float pan);
    float filterCutoffLimit(float cutoffHz) const;
    void forgetSampleRateCurves();
    void releaseSequencerNote();
    double stepSamples() const;

public:
    // Read directly by the application for display and editing; written only through the
    // operations above, except pitchBend and pressure, which the application writes itself.
    std::int32_t sampleRate;

private:
    Voice voices[kVoiceCount];
    std::uint64_t voiceCounter = 0;
    VaOscillatorSettings oscillators[2];
    VaLfoSettings lfos[2];
    VaEnvelopeParameters ampEnvelope;
    VaEnvelopeParameters filterEnvelope;
    float cutoff = 0.0f;
    float resonance = 0.0f;
    float keyTracking = 0.0f;
    float drive = 0.0f;
    float filterEnvelopeAmount = 0.0f;
    float delayFeedback = 0.0f;
    float delayTime = 0.0f;
    float delayMix = 0.0f;
    float delayModulation = 0.0f;
    float delayStereo = 0.0f;
    float mixerLevels[3] = {};
    VaNoiseType noiseType = VaNoiseType::Pink;
    float pulseWidth = 0.5f;
    float syncAmount = 0.0f;
    float crossModAmount = 0.0f;

public:
    float pitchBend = 0.0f;  // semitones
    float pressure = 0.0f;   // 0..1

private:
    float masterLevel = 0.0f;
    VaSequenceStep steps[kSequenceStepCount];

public:
    bool running = false;
    bool recording = false;
    std::int32_t sequenceLength = 16;
    float tempo = 120.0f;
    std::int32_t currentStep = -1;

private:
    double samplesToNextStep = 0.0;
    double gateSamplesRemaining = 0.0;
    std::int32_t sequencerNote = -1;
    float glideFrom[kParameterCount] = {};
    float glideTo[kParameterCount] = {};
    std::int32_t glideSpan[kParameterCount] = {};
    std::int32_t glideOffset[kParameterCount] = {};
    bool glideActive[kParameterCount] = {};
    float motionLanes[kParameterCount][kMotionLaneLength] = {};
    bool motionActive[kParameterCount] = {};
    bool touchActive[kParameterCount] = {};
    std::int32_t lastMotionIndex[kParameterCount] = {};
    float lastMotionValue[kParameterCount] = {};

public:
    float stepProgress = 0.0f;  // position inside the current step, 0..1

private:
    std::vector<float> delayLeft;
    std::vector<float> delayRight;
    std::size_t delayWriteIndex = 0;
    double delayLfoPhase = 0.0;
    float delaySmoothedSamples = 0.0f;

    // Curves of settings, evaluated when the setting changes rather than every sample.
    EnvelopeCurve ampCurve;
    EnvelopeCurve filterCurve;
    EnvelopeCurve otherEnvelopeCurve;
    Memo<float> lfoIncrements[2];
    Memo<double> tuneRatios[2];
    Memo<dsp::ShapeMorph> shapeMorphs[2];
    Memo<float> cutoffBaseHz;
    Memo<dsp::DriveCurve> driveCurves;
    Memo<dsp::ResonanceCurve> resonanceCurves;
    Memo<dsp::PanGains> panGainCurve;
    Memo<float> delayBaseSeconds;
};

}  // namespace reference
