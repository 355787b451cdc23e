// The 38 sound parameters, the selector enumerations and the setting records the engine keeps.
// Every subsystem exchanges parameters as normalised values 0..1 addressed by VaParameter.
#pragma once

#include <array>
#include <cstdint>

namespace audio {

// Id 38 (Count) is both the number of parameters and the value that stands for no parameter.
enum class VaParameter : std::uint64_t {
    Lfo1Amount,
    Lfo1Shape,
    Lfo1Rate,
    Lfo1Destination,
    Lfo2Amount,
    Lfo2Shape,
    Lfo2Rate,
    Lfo2Destination,
    Osc1Tune,
    Osc1Shape,
    Osc2Tune,
    Osc2Shape,
    NoiseType,
    PulseWidth,
    SyncAmount,
    CrossMod,
    Osc1Level,
    Osc2Level,
    NoiseLevel,
    MasterLevel,
    FilterCutoff,
    FilterResonance,
    FilterKeyTrack,
    FilterDrive,
    AmpAttack,
    AmpDecay,
    AmpSustain,
    AmpRelease,
    FilterAttack,
    FilterDecay,
    FilterSustain,
    FilterRelease,
    DelayFeedback,
    DelayTime,
    DelayMix,
    DelayModulation,
    DelayStereo,
    FilterEnvAmount,
    Count,
};

inline constexpr int kParameterCount = static_cast<int>(VaParameter::Count);

// The array index of a parameter, or −1 for Count and every id beyond it.
constexpr int parameterIndex(VaParameter parameter) {
    const auto id = static_cast<std::uint64_t>(parameter);
    return id < static_cast<std::uint64_t>(kParameterCount) ? static_cast<int>(id) : -1;
}

// The normalised value of every parameter in a new engine, by id.
inline constexpr float kParameterDefaults[kParameterCount] = {
    0.5f,  0.0f,  0.31f, 0.5f,  0.5f,  0.25f, 0.42f, 2.0f / 6.0f, 0.5f,  0.0f,  0.5f,  0.8f,  0.5f,
    0.5f,  0.0f,  0.0f,  0.72f, 0.62f, 0.04f, 0.92f, 0.62f,       0.18f, 0.55f, 0.32f, 0.02f, 0.24f,
    0.78f, 0.28f, 0.03f, 0.34f, 0.18f, 0.32f, 0.32f, 0.38f,       0.18f, 0.16f, 0.62f, 1.0f,
};

enum class VaWaveform : std::int32_t { Saw, Pulse, Triangle, Sine, Super, Metal };
enum class VaLfoShape : std::int32_t { Sine, Triangle, Saw, Square, SampleAndHold };
enum class VaLfoDestination : std::int32_t { Pitch, Shape, PulseWidth, Cutoff, Amp, Pan, Delay };
inline constexpr int kLfoDestinationCount = 7;
enum class VaNoiseType : std::int32_t { White, Pink, Digital };

struct VaOscillatorSettings {
    float tune = 0.5f;   // quantised tuning control, 0.5 = no detune
    float shape = 0.0f;  // 0..1 in steps of 0.2; between steps only through modulation
};

struct VaLfoSettings {
    float amount = 0.0f;  // -1..+1
    VaLfoShape shape = VaLfoShape::Sine;
    float rate = 0.0f;  // control value 0..1, 0.03 Hz to 30 Hz
    VaLfoDestination destination = VaLfoDestination::Cutoff;
};

struct VaEnvelopeParameters {
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
};

inline constexpr int kSequenceStepCount = 64;

using VaParameterLocks = std::array<float, kParameterCount>;

constexpr VaParameterLocks noParameterLocks() {
    VaParameterLocks locks{};
    for (float& lock : locks)
        lock = -1.0f;
    return locks;
}

// A default-constructed step is a cleared one: a rest at velocity 108 without locks. A negative
// lock value means the step holds no lock for that parameter.
struct VaSequenceStep {
    std::int32_t note = -1;  // 0..127, -1 for a rest
    std::int32_t velocity = 108;
    VaParameterLocks locks = noParameterLocks();
};

// How many parameters a step locks, as the sequencer screen marks it.
constexpr int lockCount(const VaSequenceStep& step) {
    int count = 0;
    for (float lock : step.locks)
        count += lock >= 0.0f;
    return count;
}

}  // namespace audio
