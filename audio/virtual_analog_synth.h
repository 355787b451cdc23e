// The 12-voice virtual-analog engine: parameters, voices, the per-sample render loop, oscillators,
// envelopes, LFOs, drive, filter, stereo delay, the step sequencer and its motion lanes. Each DSP
// piece lives in its own source file of this one class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/delay_silence.h"
#include "audio/dsp_math.h"
#include "audio/lane_dispatch.h"
#include "audio/tuning.h"
#include "audio/va_parameter.h"
#include "audio/voice_lanes.h"

namespace audio {

class VirtualAnalogSynth {
public:
    static constexpr int kVoiceCount = 12;
    static constexpr int kMotionPointsPerStep = 32;
    static constexpr int kMotionLaneLength = kSequenceStepCount * kMotionPointsPerStep;
    static constexpr int kMinimumSampleRate = 8000;
    static constexpr int kRestNoteTransposedTo = 60;
    static constexpr int kNoteCount = 128;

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

    // Parameter model. parameterValue is what plays now; setParameterValue sets a parameter as
    // the performance's own setting. Step locks and motion move what plays but never the setting,
    // which ownParameterValue reports (as the engine stores it: selectors and tunings snapped).
    float parameterValue(VaParameter parameter) const;
    void setParameterValue(VaParameter parameter, float value);
    float ownParameterValue(VaParameter parameter) const;
    // The field that keeps a parameter as its clamped normalised value, or nullptr for those kept
    // in another form (amounts, selectors, tunings, shapes, the pulse width).
    float* plainParameterField(VaParameter parameter);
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
    static float envelopeSeconds(float control, bool release);
    static bool supportsMotionAutomation(VaParameter parameter);

    // Voices and rendering.
    void setOutputSampleRate(int rate);
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void allNotesOff();
    // The sustain pedal (on every channel): while down, notes released by noteOff keep sounding
    // until it goes up. allNotesOff lifts it.
    void setSustain(bool down);
    bool sustain() const { return sustainPedal; }
    void triggerVoice(int note, int velocity);
    Voice& acquireVoice(int note);
    void render(float* out, std::uint64_t frames);
    const Voice& voice(int index) const;
    // The instruction set the voices render with (the best available unless chosen here); every
    // choice gives the same output.
    void useLaneInstructions(LaneInstructions instructions);

    // Tuning (played_tuning.cpp). The performance's own tuning is copied in whole, allocating
    // nothing (work it out with Tuning::set off the audio thread); without one the keys play
    // twelve-tone equal temperament. A tuning an outside master sets key by key plays instead
    // while it is followed; it is never the performance's. Keys that do not play start no voice;
    // held notes follow a change of tuning at the next block.
    void setTuning(const Tuning& tuning);
    const Tuning& tuning() const { return ownTuning; }
    void followOutsideTuning(const KeyPitches& keys);
    void stopOutsideTuning();
    bool followsOutsideTuning() const { return outsideTuning; }
    // What the keys play now.
    const KeyPitches& playedKeys() const { return outsideTuning ? outsideKeys : ownTuning.keys; }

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
    // The note a step holds after a transposition: a rest becomes middle C. In the header, so
    // that an editor shows the result without the engine linked.
    static constexpr int transposedNote(int note, int semitones) {
        if (note < 0) return kRestNoteTransposedTo;
        const long moved = static_cast<long>(note) + semitones;
        return static_cast<int>(moved < 0 ? 0 : (moved > 127 ? 127 : moved));
    }
    void setSequenceStepParameter(int step, VaParameter parameter, float value);
    void recordParameterLock(VaParameter parameter, float value);
    void clearSequence();
    void clearSequenceStep(int step);
    void setSequencerRunning(bool run);
    void setSequencerRecording(bool record);
    // Follows an outside clock (a host's transport, MIDI clock): runs the sequencer and places
    // the start of `step` (taken modulo the length) `samplesUntil` frames into the next render,
    // 0 being its first frame. The step that plays until then keeps its locks and glides.
    void alignSequencer(int step, double samplesUntil);
    // While running: frames, fractional, until the next step starts.
    double samplesUntilNextStep() const { return samplesToNextStep; }
    void applySequenceStep(int step);
    void advanceSequencer();
    void prepareSequenceAutomation(int step);
    void updateSequenceAutomation(double phase);

    // Motion automation lanes.
    void setMotionPoint(VaParameter parameter, int index, float value);
    float motionPoint(VaParameter parameter, int index) const;
    // A whole lane at once: values clamped to 0..1 replace the lane and make it active. The lane
    // of a parameter without motion support is left alone.
    void setMotionLane(VaParameter parameter, const float (&values)[kMotionLaneLength]);
    // The lane's points, or nullptr while the lane holds no motion.
    const float* motionLane(VaParameter parameter) const;
    bool hasMotion(VaParameter parameter) const;
    int motionLaneCount() const;
    void clearParameterMotion(VaParameter parameter);
    void clearAllMotion();
    void beginParameterTouch(VaParameter parameter);
    // A touch from a controller outside the panel (a plugin host's control port, a MIDI
    // controller in the plugin): while the sequencer runs it holds the parameter against lock
    // glides and motion playback in any mode, and records nothing. endParameterTouch ends it.
    void beginControllerTouch(VaParameter parameter);
    void endParameterTouch(VaParameter parameter);
    void recordParameterMotion(VaParameter parameter, float value);
    void updateMotionAutomation(double phase);
    void bridgeMotionAcrossStep(int step);

private:
    struct EnvelopeCurve {
        Memo<float> attackStep;
        Memo<float> decayDivisor;
    };

    // The parameters that lock glides or motion move through a block, in parameter order, each
    // with its plain field (or nullptr), so that a frame stores most values directly.
    struct AutomatedParameters {
        int parameter[kParameterCount] = {};
        float* field[kParameterCount] = {};
        int count = 0;
    };

    // A lock glide: from one lock to the next, `offset` steps in at the start of the playing step.
    // Kept in the form the per-sample value needs, so that nothing is converted per sample.
    struct GlideRamp {
        float from = 0.0f;
        float change = 0.0f;  // the later lock minus from
        double offset = 0.0;  // whole steps
        double span = 1.0;    // whole steps from one lock to the next, at least 1
        // The value at a position 0..1 within the playing step.
        float at(double position) const {
            const double t = dsp::clamp((offset + position) / span, 0.0, 1.0);
            return from + change * static_cast<float>(t);
        }
    };

    // The settings the output mix and the delay read in one frame.
    struct MixSettings {
        float masterLevel = 0.0f;
        float delayFeedback = 0.0f;
        float delayTime = 0.0f;
        float delayMix = 0.0f;
        float delayModulation = 0.0f;
        float delayStereo = 0.0f;
    };

    // What the voices leave in one output frame.
    struct FrameSums {
        float left = 0.0f;
        float right = 0.0f;
        float delayModulation = 0.0f;  // sum of the voice LFOs routed to the delay
        int delayModulationCount = 0;
        int voices = 0;
    };
    static constexpr int kRenderBlockFrames = kLaneBlockFrames;
    static constexpr int kVoiceGroups = (kVoiceCount + kVoiceLanes - 1) / kVoiceLanes;

    // The parts of the lane settings, each derived from its own parameters, so that a frame whose
    // automation moves a few parameters refreshes only what they feed.
    // The rise parts (attack step and decay divisor) matter only while a voice attacks or decays.
    static constexpr unsigned kAmpRisePart = 1, kAmpSustainPart = 2, kFilterRisePart = 4,
                              kFilterSustainPart = 8, kLfoRatePart = 16, kLfoRoutingPart = 32,
                              kTuningPart = 64, kOscillatorPart = 128, kMixerPart = 256,
                              kFilterPart = 512, kPerformancePart = 1024, kAllParts = 2047;
    static unsigned lanePartsOf(int parameter);
    void prepareLaneSettings(LaneSettings& settings, unsigned parts = kAllParts);
    void renderVoices(const LaneSettings* settings, int settingsStride, int frames);
    float shapeOffset(const Voice& voice, const LaneSettings& settings) const;
    void gatherVoice(const Voice& voice, VoiceGroup& group, int lane) const;
    void scatterVoice(const VoiceGroup& group, int lane, Voice& voice) const;
    void captureMixSettings(MixSettings& settings) const;
    void mixFrame(const FrameSums& sum, const MixSettings& settings, float wobble, float* out);
    // Advances the delay's own wobble over a block's frames and gives its value in each.
    void delayWobbles(const MixSettings* settings, int settingsStride, int frames, float* wobbles);
    void renderDelayFrame(float dryLeft, float dryRight, float modulationSeconds,
                          const MixSettings& settings, float wobble, float& wetLeft,
                          float& wetRight);
    // The delay time, in samples, that the glide moves towards in one frame.
    float delayTargetSamples(const MixSettings& settings, float wobble, float modulationSeconds,
                             std::size_t length);
    // No voice sounds and the delay lines hold nothing audible: a block renders as silence.
    bool silentNow() const;
    void renderSilence(const MixSettings* settings, int settingsStride, int frames,
                       const float* wobbles, float* out);
    int heldTargets(const MixSettings& held, const float* wobbles, int frames, float* targets);
    // A silent block of settings that hold still, without working frame by frame where it can be
    // (false: render it with renderSilence); endSilentRun brings the glide up to date.
    bool renderSilentBlock(const MixSettings& held, int frames, float* out);
    void endSilentRun();
    void glideThrough(const MixSettings& held, double phase, double increment, std::uint64_t frames,
                      float* chains, int count);
    int advanceSequencerBlock(int frames);
    double startSequencerFrame();
    void automateFrame(double phase, const AutomatedParameters& glides,
                       const AutomatedParameters& lanes);
    void addAutomatedParameter(AutomatedParameters& list, int parameter);
    void setAutomatedValue(const AutomatedParameters& list, int index, float value);
    // What plays, leaving the performance's own setting alone: the path of locks and motion.
    void playParameterValue(VaParameter parameter, float value);
    float glideValue(int parameter, double phase) const;
    float motionValue(int parameter, int first, int second, float fraction) const;
    void resetVoiceToIdle(Voice& voice);
    void releaseVoice(Voice& voice, float ampSamples, float filterSamples);
    dsp::EnvelopeRates envelopeRates(const VaEnvelopeParameters& envelope);
    void updateRiseRates(const VaEnvelopeParameters& envelope, dsp::EnvelopeRates& rates);
    static float sustainLevel(const VaEnvelopeParameters& envelope);
    // Whether an active voice is in the attack or decay of the envelope `stage` belongs to.
    bool anyVoiceRises(EnvelopeStage Voice::*stage) const;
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
    // Releases every voice of the note with the release times, pedal or not.
    void releaseNote(int note);
    bool holdReleasedNote(int note);
    void forgetSustainedNote(int note);
    void clearSustain();

public:
    // The rate render produces, in hertz; set by the constructor and setOutputSampleRate.
    int outputSampleRate() const { return sampleRate; }

private:
    std::int32_t sampleRate;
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
    // Read directly by the application for display and editing; written only through the
    // operations above, except pitchBend and pressure, which the application writes itself.
    float pitchBend = 0.0f;  // semitones
    float pressure = 0.0f;   // 0..1

private:
    float masterLevel = 0.0f;
    float ownValues[kParameterCount] = {};  // the performance's own settings
    VaSequenceStep steps[kSequenceStepCount];

public:
    bool running = false;
    bool recording = false;
    std::int32_t sequenceLength = 16;
    float tempo = 120.0f;
    std::int32_t currentStep = -1;

private:
    // The sequencer's clock is currentStep with these two: startSequencerFrame advances it by one
    // sample, and advanceSequencerBlock reads it to end a block before the next step or gate end.
    // Aligning the sequencer to an outside clock means setting these three.
    double samplesToNextStep = 0.0;
    double gateSamplesRemaining = 0.0;
    std::int32_t sequencerNote = -1;
    GlideRamp glideRamps[kParameterCount] = {};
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
    DelaySilence delaySilence;
    // A silence of modulated delay whose glide waits (renderSilentBlock): the settings it holds,
    // where the phase and the glide were when it began, the bounds of the glide, the frames so
    // far, and the phase at the two latest multiples of a checkpoint's frames; unmet once the
    // chains of its settings did not meet.
    struct SilentRun {
        bool open = false;
        bool unmet = false;
        float delayTime = 0.0f;
        float delayModulation = 0.0f;
        double startPhase = 0.0;
        float startSmoothed = 0.0f;
        float lowest = 0.0f;
        float highest = 0.0f;
        std::uint64_t frames = 0;
        double checkpointPhase[2] = {};
        std::uint64_t checkpointFrame[2] = {};
    };
    SilentRun silentRun;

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
    // The output gain for a number of sounding voices and a master level, which rarely change.
    struct MixGain {
        int voices = -1;
        float level = 0.0f;
        float gain = 0.0f;
    };
    MixGain mixGain;

    bool sustainPedal = false;
    bool sustainedNotes[kNoteCount] = {};  // released while the pedal was down

    Tuning ownTuning;
    KeyPitches outsideKeys;
    bool outsideTuning = false;

    // The voice kernel and its working memory: the active voices in lanes, what each group left
    // in the frames of a block, and the frame sums the output mix reads.
    VoiceGroupRenderer groupRenderer = nullptr;
    SineBlockRenderer sineRenderer = nullptr;
    VoiceGroup groups[kVoiceGroups];
    GroupOutput groupOutputs[kVoiceGroups];
    int groupVoices[kVoiceGroups][kVoiceLanes] = {};
    int activeVoices[kVoiceCount] = {};  // in voice order
    int laneOfVoice[kVoiceCount] = {};   // group × kVoiceLanes + lane of an active voice
    LaneSettings frameSettings[kRenderBlockFrames];
    MixSettings mixSettings[kRenderBlockFrames];
    FrameSums frameSums[kRenderBlockFrames];
    // The delay wobble of each frame, with room for a last group of four sines.
    float delayWobble[kRenderBlockFrames + kVoiceLanes];
};

}  // namespace audio
