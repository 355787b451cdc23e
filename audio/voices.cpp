// Construction, the voice pool and note handling: which voice a note takes, how it is seeded, and
// how it is released.
#include <algorithm>

#include "audio/dsp_math.h"
#include "audio/virtual_analog_synth.h"

namespace audio {

using dsp::clamp;

namespace {

// A retriggered note fades its old voice out over 4 ms while the new one starts.
constexpr float kRetriggerFadeSeconds = 0.004f;

// A tiny starting value for the filter's band state, so a self-oscillating filter starts ringing.
constexpr float kFilterStartNudge = 0.0015f;

}  // namespace

VirtualAnalogSynth::VirtualAnalogSynth(int rate) : sampleRate(std::max(rate, kMinimumSampleRate)) {
    for (Voice& voice : voices)
        resetVoiceToIdle(voice);
    for (int id = 0; id < kParameterCount; ++id) {
        setParameterValue(static_cast<VaParameter>(id), kParameterDefaults[id]);
    }
    for (int p = 0; p < kParameterCount; ++p)
        lastMotionIndex[p] = -1;
    resetDelay();
    useLaneInstructions(preferredLaneInstructions());
}

void VirtualAnalogSynth::setOutputSampleRate(int rate) {
    sampleRate = std::max(rate, kMinimumSampleRate);
    forgetSampleRateCurves();
    resetDelay();
}

void VirtualAnalogSynth::forgetSampleRateCurves() {
    ampCurve = {};
    filterCurve = {};
    otherEnvelopeCurve = {};
    for (auto& memo : lfoIncrements)
        memo = {};
    for (Voice& voice : voices) {
        voice.filterTuning = {};
        voice.pitch = {};
    }
}

void VirtualAnalogSynth::resetVoiceToIdle(Voice& voice) {
    voice = Voice{};
    voice.note = -1;
    voice.lfoRandom[0] = 0x12345678u;
    voice.lfoRandom[1] = 0x87654321u;
    voice.ampStage = EnvelopeStage::Idle;
    voice.filterStage = EnvelopeStage::Idle;
    voice.noiseState = 0x31415926u;
}

const VirtualAnalogSynth::Voice& VirtualAnalogSynth::voice(int index) const {
    return voices[clamp(index, 0, kVoiceCount - 1)];
}

// Both envelopes fall linearly from wherever they are to 0 over the given number of samples.
void VirtualAnalogSynth::releaseVoice(Voice& voice, float ampSamples, float filterSamples) {
    voice.ampStage = EnvelopeStage::Release;
    voice.filterStage = EnvelopeStage::Release;
    voice.ampReleaseStep = voice.ampLevel / std::max(ampSamples, 1.0f);
    voice.filterReleaseStep = voice.filterLevel / std::max(filterSamples, 1.0f);
}

VirtualAnalogSynth::Voice& VirtualAnalogSynth::acquireVoice(int) {
    for (Voice& voice : voices) {
        if (!voice.active) return voice;
    }
    // All busy: steal the one triggered longest ago; on a tie the lower index wins.
    Voice* oldest = &voices[0];
    for (Voice& voice : voices) {
        if (voice.serial < oldest->serial) oldest = &voice;
    }
    return *oldest;
}

void VirtualAnalogSynth::triggerVoice(int note, int velocity) {
    note = clamp(note, 0, 127);
    if (!playedKeys().plays[note]) return;  // a key the tuning leaves unmapped
    const float rate = static_cast<float>(sampleRate);
    const float fadeSamples = kRetriggerFadeSeconds * rate;
    // The quick release leaves every voice active, so choosing after it sees the same pool as
    // choosing before it.
    for (Voice& voice : voices) {
        if (voice.active && voice.note == note) releaseVoice(voice, fadeSamples, fadeSamples);
    }
    Voice& voice = acquireVoice(note);
    voice = Voice{};
    voice.active = true;
    voice.note = note;
    voice.velocity = clamp(velocity, 1, 127);
    voice.serial = ++voiceCounter;
    voice.ampStage = EnvelopeStage::Attack;
    voice.filterStage = EnvelopeStage::Attack;
    const auto key = static_cast<std::uint32_t>(note);
    voice.noiseState = (key * 0x9E3779B1u + static_cast<std::uint32_t>(voice.serial)) ^ 0x31415926u;
    voice.lfoRandom[0] = (key * 0x85EBCA77u) ^ 0x12345678u;
    voice.lfoRandom[1] = (key * 0xC2B2AE3Du) ^ 0x87654321u;
    voice.filterBand = (voice.noiseState & 1u) ? -kFilterStartNudge : kFilterStartNudge;
}

void VirtualAnalogSynth::noteOn(int note, int velocity) {
    forgetSustainedNote(clamp(note, 0, 127));
    triggerVoice(clamp(note, 0, 127), velocity);
}

void VirtualAnalogSynth::noteOff(int note) {
    if (note < 0 || note > 127 || holdReleasedNote(note)) return;
    releaseNote(note);
}

void VirtualAnalogSynth::releaseNote(int note) {
    const float rate = static_cast<float>(sampleRate);
    const float ampSamples = envelopeSeconds(ampEnvelope.release, true) * rate;
    const float filterSamples = envelopeSeconds(filterEnvelope.release, true) * rate;
    for (Voice& voice : voices) {
        if (voice.active && voice.note == note) releaseVoice(voice, ampSamples, filterSamples);
    }
}

void VirtualAnalogSynth::allNotesOff() {
    for (Voice& voice : voices)
        resetVoiceToIdle(voice);
    sequencerNote = -1;
    clearSustain();
}

}  // namespace audio
