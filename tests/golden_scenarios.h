// Eight scripted performances that the golden render tests play through the engine and through the
// frozen reference engine: the default sound, a worst-case patch, every LFO destination with pitch
// bends, the sequencer with locks and motion, every voice stage at once, the sequencer gliding
// the envelope times, notes between long silences, and voices each on shapes of their own. Each is
// a timeline of engine calls at fixed frames, rendered in chunks of any pattern, so that the same
// performance can be compared across engines and across chunk sizes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/virtual_analog_synth.h"
#include "tests/reference_engine/virtual_analog_synth.h"

namespace golden {

inline constexpr int kRate = 48000;

// The parameter id in the numbering of either engine.
inline audio::VaParameter parameterFor(audio::VirtualAnalogSynth&, audio::VaParameter p) {
    return p;
}
inline reference::VaParameter parameterFor(reference::VirtualAnalogSynth&, audio::VaParameter p) {
    return static_cast<reference::VaParameter>(p);
}

// Renders a performance into one interleaved stereo buffer, in chunks that follow a repeating
// pattern of sizes; a chunk never runs past the next event.
template <typename Synth>
class Player {
public:
    Player(Synth& synth, std::vector<int> chunks) : synth(synth), chunks(std::move(chunks)) {}

    // Scenario times from here on count from the present frame.
    void startTimelineHere() { start = frame; }
    double seconds() const { return static_cast<double>(frame) / kRate; }

    void renderUntil(double seconds) {
        const auto until = start + static_cast<std::size_t>(seconds * kRate);
        while (frame < until) {
            const std::size_t size = std::min<std::size_t>(
                until - frame, static_cast<std::size_t>(chunks[next++ % chunks.size()]));
            output.resize(2 * (frame + size));
            synth.render(output.data() + 2 * frame, size);
            frame += size;
        }
    }
    void set(audio::VaParameter p, float value) {
        synth.setParameterValue(parameterFor(synth, p), value);
    }

    Synth& synth;
    std::vector<float> output;

private:
    std::vector<int> chunks;
    std::size_t next = 0;
    std::size_t frame = 0;
    std::size_t start = 0;
};

using P = audio::VaParameter;

template <typename Synth>
void defaultSound(Player<Synth>& play) {
    for (int i = 0; i < 12; ++i)
        play.synth.noteOn(48 + i, 100);
    play.renderUntil(3.0);
    for (int i = 0; i < 12; ++i)
        play.synth.noteOff(48 + i);
    play.renderUntil(4.0);
}

// Both oscillators on the triangle at low notes, full drive, a self-oscillating filter, LFOs on
// shape and cutoff, and the delay on: the benchmark's worst case.
template <typename Synth>
void worstCase(Player<Synth>& play) {
    const std::pair<P, float> values[] = {
        {P::Osc1Shape, 0.4f},      {P::Osc2Shape, 0.4f},
        {P::FilterDrive, 1.0f},    {P::FilterResonance, 1.0f},
        {P::Lfo1Amount, 0.9f},     {P::Lfo1Shape, 0.0f},
        {P::Lfo1Rate, 0.6f},       {P::Lfo1Destination, 1.0f / 6.0f},
        {P::Lfo2Amount, 0.2f},     {P::Lfo2Shape, 0.25f},
        {P::Lfo2Rate, 0.7f},       {P::Lfo2Destination, 0.5f},
        {P::DelayMix, 0.5f},       {P::DelayFeedback, 0.7f},
        {P::DelayModulation, 0.6f}};
    for (const auto& [p, v] : values)
        play.set(p, v);
    for (int i = 0; i < 12; ++i)
        play.synth.noteOn(24 + i, 100);
    play.renderUntil(4.0);
}

// Each LFO destination in turn for both LFOs with all five shapes, while the pitch bend and the
// pressure move, sync and cross-modulation are on and the shapes morph across every waveform.
template <typename Synth>
void lfoDestinations(Player<Synth>& play) {
    play.set(P::SyncAmount, 0.6f);
    play.set(P::CrossMod, 0.5f);
    play.set(P::Osc1Shape, 0.6f);
    play.set(P::Osc2Shape, 0.8f);
    play.set(P::NoiseType, 0.0f);
    play.set(P::NoiseLevel, 0.2f);
    play.set(P::FilterResonance, 0.7f);
    play.set(P::Lfo1Rate, 0.75f);
    play.set(P::Lfo2Rate, 0.66f);
    const int notes[] = {40, 47, 52, 59, 64, 71, 76, 83};
    for (int note : notes)
        play.synth.noteOn(note, 60 + note % 60);
    double t = 0.0;
    for (int destination = 0; destination < 7; ++destination) {
        play.set(P::Lfo1Destination, destination / 6.0f);
        play.set(P::Lfo1Shape, (destination % 5) * 0.25f);
        play.set(P::Lfo1Amount, 0.05f + 0.13f * destination);
        play.set(P::Lfo2Destination, ((destination + 3) % 7) / 6.0f);
        play.set(P::Lfo2Shape, ((destination + 2) % 5) * 0.25f);
        play.set(P::Lfo2Amount, 0.95f - 0.12f * destination);
        play.set(P::Osc1Shape, 0.2f * (destination % 6));
        play.set(P::PulseWidth, 0.1f + 0.12f * destination);
        for (int k = 0; k < 10; ++k) {
            play.synth.pitchBend = 2.0f * std::sin(0.7f * static_cast<float>(10 * destination + k));
            play.synth.pressure = static_cast<float>((destination * 10 + k) % 11) / 10.0f;
            t += 0.05;
            play.renderUntil(t);
        }
        if (destination == 3) play.synth.noteOn(notes[2], 90);  // a retrigger while modulated
    }
    play.synth.pitchBend = 0.0f;
    for (int note : notes)
        play.synth.noteOff(note);
    play.renderUntil(t + 0.5);
}

// The benchmark's 64-step pattern with a note on every step, locks on ten parameters (one a
// selector) and five motion lanes; then a touch while recording, a tempo change, a shorter
// pattern, and the stop with its release tail.
template <typename Synth>
void sequencerPattern(Player<Synth>& play) {
    Synth& synth = play.synth;
    synth.setSequenceLength(64);
    synth.setSequenceTempo(140.0f);
    const P locked[] = {P::Lfo1Shape,       P::Osc1Shape,   P::PulseWidth, P::Osc2Level,
                        P::FilterResonance, P::FilterDrive, P::AmpDecay,   P::FilterDecay,
                        P::DelayTime,       P::DelayStereo};
    const P moving[] = {P::FilterCutoff, P::Lfo2Rate, P::CrossMod, P::DelayMix, P::MasterLevel};
    for (int step = 0; step < 64; ++step) {
        if (step % 7 != 3) synth.setSequenceStepNote(step, 48 + step % 24, 60 + step);
        for (int i = 0; i < 10; ++i) {
            if ((step + i) % 3 == 0) {
                synth.setSequenceStepParameter(step, parameterFor(synth, locked[i]),
                                               0.1f + 0.012f * step);
            }
        }
    }
    for (int lane = 0; lane < 5; ++lane) {
        for (int point = 0; point < 2048; ++point) {
            synth.setMotionPoint(parameterFor(synth, moving[lane]), point,
                                 0.3f + 0.4f * ((point + 97 * lane) % 512) / 512.0f);
        }
    }
    play.set(P::Lfo1Amount, 0.8f);
    play.set(P::Lfo1Destination, 0.5f);
    for (int i = 0; i < 6; ++i)
        synth.noteOn(36 + 5 * i, 100);
    synth.setSequencerRunning(true);
    play.renderUntil(2.0);
    synth.setSequencerRecording(true);
    synth.beginParameterTouch(parameterFor(synth, P::FilterResonance));
    for (int k = 0; k < 20; ++k) {
        play.set(P::FilterResonance, 0.2f + 0.03f * k);
        synth.recordParameterMotion(parameterFor(synth, P::FilterResonance),
                                    synth.parameterValue(parameterFor(synth, P::FilterResonance)));
        synth.recordParameterLock(parameterFor(synth, P::NoiseLevel), 0.01f * k);
        play.renderUntil(2.0 + 0.025 * (k + 1));
    }
    synth.endParameterTouch(parameterFor(synth, P::FilterResonance));
    synth.setSequencerRecording(false);
    synth.setSequenceTempo(97.0f);
    play.renderUntil(3.5);
    synth.setSequenceLength(32);
    play.renderUntil(4.5);
    synth.setSequencerRunning(false);
    play.renderUntil(5.0);
}

// The sequencer gliding every attack, decay and sustain time between locks, with rests and a
// held chord, so that blocks where some voice rises and blocks where none does both see the
// rates move; attacks long enough to span many blocks, and decays that end within a step.
template <typename Synth>
void envelopeAutomation(Player<Synth>& play) {
    Synth& synth = play.synth;
    synth.setSequenceLength(16);
    synth.setSequenceTempo(150.0f);
    const P envelope[] = {P::AmpAttack,    P::AmpDecay,    P::AmpSustain,
                          P::FilterAttack, P::FilterDecay, P::FilterSustain};
    for (int step = 0; step < 16; ++step) {
        if (step % 4 != 3) synth.setSequenceStepNote(step, 45 + (step * 5) % 19, 70 + 3 * step);
        for (int i = 0; i < 6; ++i) {
            if ((step + i) % 2 == 0) {
                const float value = (step * 7 + i * 3) % 16 / 15.0f;
                synth.setSequenceStepParameter(step, parameterFor(synth, envelope[i]),
                                               0.05f + 0.5f * value);
            }
        }
    }
    play.set(P::FilterEnvAmount, 0.9f);
    play.set(P::FilterResonance, 0.6f);
    for (int note : {33, 40, 52})
        synth.noteOn(note, 90);
    synth.setSequencerRunning(true);
    play.renderUntil(1.5);
    for (int note : {33, 40, 52})
        synth.noteOff(note);
    play.renderUntil(3.5);
    synth.setSequencerRunning(false);
    play.renderUntil(4.0);
}

// Voices in every stage at once: slow attacks, releases from attack, decay and sustain, quick
// retrigger fades and stolen voices, with sync, metal and noise of each type along the way.
template <typename Synth>
void voiceStages(Player<Synth>& play) {
    Synth& synth = play.synth;
    play.set(P::AmpAttack, 0.45f);
    play.set(P::AmpDecay, 0.5f);
    play.set(P::AmpSustain, 0.5f);
    play.set(P::AmpRelease, 0.3f);
    play.set(P::FilterAttack, 0.2f);
    play.set(P::FilterEnvAmount, 0.2f);
    play.set(P::FilterKeyTrack, 1.0f);
    play.set(P::Osc1Shape, 1.0f);
    play.set(P::Osc2Shape, 0.2f);
    play.set(P::SyncAmount, 1.0f);
    play.set(P::FilterResonance, 0.96f);
    double t = 0.0;
    for (int k = 0; k < 40; ++k) {
        const int note = 30 + (k * 7) % 50;
        synth.noteOn(note, 20 + (k * 13) % 108);
        if (k % 3 == 1) synth.noteOff(30 + ((k - 1) * 7) % 50);
        if (k % 5 == 4) synth.noteOn(note, 127);  // a retrigger fades the voice just started
        if (k == 17) play.set(P::NoiseType, 1.0f);
        if (k == 25) play.set(P::NoiseType, 0.0f);
        if (k == 20) play.set(P::AmpAttack, 0.0f);
        if (k == 30) synth.allNotesOff();
        t += 0.07 + 0.01 * (k % 4);
        play.renderUntil(t);
    }
    for (int note = 0; note < 128; ++note)
        synth.noteOff(note);
    play.renderUntil(t + 1.0);
}

// Notes with long silences between them, long enough for the delay lines to fall below hearing:
// settings move in the silence, a note ends it, the sequencer starts in it and plays rests while
// a lock glides the delay time, and a bent note ends the last one. Every echo after a silence
// must come at the time it would have come had the engine worked through the silence.
template <typename Synth>
void longSilences(Player<Synth>& play) {
    Synth& synth = play.synth;
    for (int note : {60, 64, 67})
        synth.noteOn(note, 100);
    play.renderUntil(0.5);
    for (int note : {60, 64, 67})
        synth.noteOff(note);
    play.renderUntil(5.0);
    play.set(P::DelayTime, 0.5f);
    play.set(P::DelayModulation, 0.6f);
    play.set(P::FilterCutoff, 0.3f);
    play.renderUntil(5.5);
    synth.noteOn(45, 110);
    play.renderUntil(5.8);
    synth.noteOff(45);
    play.renderUntil(12.0);
    synth.setSequenceLength(32);
    synth.setSequenceTempo(150.0f);  // ten steps a second
    synth.setSequenceStepParameter(1, parameterFor(synth, P::DelayTime), 0.2f);
    synth.setSequenceStepParameter(20, parameterFor(synth, P::DelayTime), 0.6f);
    synth.setSequenceStepNote(24, 57, 100);
    synth.setSequencerRunning(true);
    play.renderUntil(14.5);
    synth.setSequencerRunning(false);
    play.renderUntil(21.5);
    synth.pitchBend = 1.0f;
    synth.noteOn(52, 100);
    play.renderUntil(21.8);
    synth.noteOff(52);
    play.renderUntil(22.5);
}

// The heaviest sound: both LFOs on sample-and-hold, one on the shapes (every voice on shapes of its
// own, oscillator 2 from the triangle to metal), the other on pitch, with Super, cross-modulation,
// full drive, a self-oscillating filter and the delay; twelve voices, some released on the way.
template <typename Synth>
void heldShapes(Player<Synth>& play) {
    const std::pair<P, float> values[] = {
        {P::Osc2Shape, 0.8f},      {P::CrossMod, 0.5f},
        {P::FilterDrive, 1.0f},    {P::FilterResonance, 1.0f},
        {P::Lfo1Amount, 0.9f},     {P::Lfo1Shape, 1.0f},
        {P::Lfo1Rate, 0.6f},       {P::Lfo1Destination, 1.0f / 6.0f},
        {P::Lfo2Amount, 0.6f},     {P::Lfo2Shape, 1.0f},
        {P::Lfo2Rate, 0.5f},       {P::Lfo2Destination, 0.0f},
        {P::DelayMix, 0.5f},       {P::DelayFeedback, 0.7f},
        {P::DelayModulation, 0.6f}};
    for (const auto& [p, v] : values)
        play.set(p, v);
    for (int i = 0; i < 12; ++i)
        play.synth.noteOn(36 + i, 60 + 5 * i);
    play.renderUntil(1.5);
    for (int i = 0; i < 12; i += 3)
        play.synth.noteOff(36 + i);
    play.renderUntil(3.0);
}

// Plays the named scenario's timeline.
template <typename Synth>
void playScenario(const std::string& name, Player<Synth>& play) {
    if (name == "default") defaultSound(play);
    if (name == "worst case") worstCase(play);
    if (name == "lfo destinations") lfoDestinations(play);
    if (name == "sequencer") sequencerPattern(play);
    if (name == "voice stages") voiceStages(play);
    if (name == "envelope automation") envelopeAutomation(play);
    if (name == "long silences") longSilences(play);
    if (name == "held shapes") heldShapes(play);
}

// Renders a scenario with the lane instruction set given (the engine's preferred one if none).
template <typename Synth>
std::vector<float> renderScenario(const std::string& name, std::vector<int> chunks,
                                  const audio::LaneInstructions* instructions = nullptr) {
    auto synth = std::make_unique<Synth>(kRate);
    if constexpr (requires { synth->useLaneInstructions(audio::LaneInstructions::Baseline); }) {
        if (instructions != nullptr) synth->useLaneInstructions(*instructions);
    }
    Player<Synth> play(*synth, std::move(chunks));
    playScenario(name, play);
    return std::move(play.output);
}

// Plays a scenario over and over in one engine, each time from where the last one ended, until
// `seconds` of audio are rendered.
template <typename Synth>
std::vector<float> repeatScenario(const std::string& name, double seconds) {
    auto synth = std::make_unique<Synth>(kRate);
    Player<Synth> play(*synth, {256});
    while (play.seconds() < seconds) {
        play.startTimelineHere();
        playScenario(name, play);
        if (play.seconds() == 0.0) break;  // an unknown name plays nothing
    }
    auto output = std::move(play.output);
    output.resize(std::min(output.size(), static_cast<std::size_t>(2 * seconds * kRate)));
    return output;
}

inline const std::vector<std::string> kScenarios = {
    "default",      "worst case",          "lfo destinations", "sequencer",
    "voice stages", "envelope automation", "long silences",    "held shapes"};

}  // namespace golden
