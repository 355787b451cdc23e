// The plugin's ports in index order: the event input, the two audio outputs, one control for each
// of the 38 parameters in the order of the panel, the sequencer's run switch, the pattern's mode
// and the notification output that reports the parameters as they play. The plugin, the generator
// of its description and a future panel UI read this one table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/va_parameter.h"

namespace plugin {

inline constexpr std::uint32_t kEventsPort = 0;
inline constexpr std::uint32_t kLeftOutPort = 1;
inline constexpr std::uint32_t kRightOutPort = 2;
inline constexpr std::uint32_t kFirstParameterPort = 3;
inline constexpr std::uint32_t kSequencerRunPort = kFirstParameterPort + audio::kParameterCount;
inline constexpr std::uint32_t kPatternPort = kSequencerRunPort + 1;
inline constexpr std::uint32_t kNotifyPort = kPatternPort + 1;
inline constexpr std::uint32_t kPortCount = kNotifyPort + 1;
// The event port's buffer in bytes, at least, as the description asks of every host: the plugin
// reads no further into it unless the host announces a size of its own.
inline constexpr std::uint32_t kEventsMinimumSize = 32768;

// How a host should offer a parameter.
enum class ControlKind {
    Continuous,
    Selector,  // only its named positions (waveforms, LFO shapes and destinations, noise types)
    Tuning,    // continuous, with the semitone steps it snaps to named
};

struct ParameterPort {
    audio::VaParameter parameter;
    const char* symbol;  // stable forever: hosts keep automation and projects under it
    const char* name;
    ControlKind kind;
    std::span<const char* const> positionNames;  // a selector's positions, from 0 up
};

inline constexpr const char* kWaveformNames[] = {"Saw",  "Pulse", "Triangle",
                                                 "Sine", "Super", "Metal"};
inline constexpr const char* kLfoShapeNames[] = {"Sine", "Triangle", "Saw", "Square",
                                                 "Sample & Hold"};
inline constexpr const char* kLfoDestinationNames[] = {"Pitch", "Shape", "Pulse Width", "Cutoff",
                                                       "Amp",   "Pan",   "Delay"};
inline constexpr const char* kNoiseTypeNames[] = {"White", "Pink", "Digital"};

namespace detail {
using audio::VaParameter;
constexpr ControlKind kContinuous = ControlKind::Continuous;
constexpr ControlKind kSelector = ControlKind::Selector;
constexpr ControlKind kTuning = ControlKind::Tuning;
}  // namespace detail

// The 38 parameter ports in panel order; entry i is port kFirstParameterPort + i.
inline constexpr ParameterPort kParameterPorts[audio::kParameterCount] = {
    // clang-format off
    {detail::VaParameter::Lfo1Amount,      "lfo1_amount",      "LFO 1 Amount",      detail::kContinuous, {}},
    {detail::VaParameter::Lfo1Shape,       "lfo1_shape",       "LFO 1 Shape",       detail::kSelector,   kLfoShapeNames},
    {detail::VaParameter::Lfo1Rate,        "lfo1_rate",        "LFO 1 Rate",        detail::kContinuous, {}},
    {detail::VaParameter::Lfo1Destination, "lfo1_destination", "LFO 1 Destination", detail::kSelector,   kLfoDestinationNames},
    {detail::VaParameter::Lfo2Amount,      "lfo2_amount",      "LFO 2 Amount",      detail::kContinuous, {}},
    {detail::VaParameter::Lfo2Shape,       "lfo2_shape",       "LFO 2 Shape",       detail::kSelector,   kLfoShapeNames},
    {detail::VaParameter::Lfo2Rate,        "lfo2_rate",        "LFO 2 Rate",        detail::kContinuous, {}},
    {detail::VaParameter::Lfo2Destination, "lfo2_destination", "LFO 2 Destination", detail::kSelector,   kLfoDestinationNames},
    {detail::VaParameter::Osc1Tune,        "osc1_tune",        "Osc 1 Tune",        detail::kTuning,     {}},
    {detail::VaParameter::Osc1Shape,       "osc1_shape",       "Osc 1 Shape",       detail::kSelector,   kWaveformNames},
    {detail::VaParameter::Osc2Tune,        "osc2_tune",        "Osc 2 Tune",        detail::kTuning,     {}},
    {detail::VaParameter::Osc2Shape,       "osc2_shape",       "Osc 2 Shape",       detail::kSelector,   kWaveformNames},
    {detail::VaParameter::NoiseType,       "noise_type",       "Noise Type",        detail::kSelector,   kNoiseTypeNames},
    {detail::VaParameter::PulseWidth,      "pulse_width",      "Pulse Width",       detail::kContinuous, {}},
    {detail::VaParameter::SyncAmount,      "sync",             "Osc Sync",          detail::kContinuous, {}},
    {detail::VaParameter::CrossMod,        "cross_mod",        "Cross Mod",         detail::kContinuous, {}},
    {detail::VaParameter::Osc1Level,       "osc1_level",       "Osc 1 Level",       detail::kContinuous, {}},
    {detail::VaParameter::Osc2Level,       "osc2_level",       "Osc 2 Level",       detail::kContinuous, {}},
    {detail::VaParameter::NoiseLevel,      "noise_level",      "Noise Level",       detail::kContinuous, {}},
    {detail::VaParameter::MasterLevel,     "master_level",     "Master Level",      detail::kContinuous, {}},
    {detail::VaParameter::FilterCutoff,    "cutoff",           "Filter Cutoff",     detail::kContinuous, {}},
    {detail::VaParameter::FilterResonance, "resonance",        "Filter Resonance",  detail::kContinuous, {}},
    {detail::VaParameter::FilterEnvAmount, "filter_env_amount", "Filter Env Amount", detail::kContinuous, {}},
    {detail::VaParameter::FilterKeyTrack,  "key_track",        "Filter Key Track",  detail::kContinuous, {}},
    {detail::VaParameter::FilterDrive,     "drive",            "Filter Drive",      detail::kContinuous, {}},
    {detail::VaParameter::AmpAttack,       "amp_attack",       "Amp Attack",        detail::kContinuous, {}},
    {detail::VaParameter::AmpDecay,        "amp_decay",        "Amp Decay",         detail::kContinuous, {}},
    {detail::VaParameter::AmpSustain,      "amp_sustain",      "Amp Sustain",       detail::kContinuous, {}},
    {detail::VaParameter::AmpRelease,      "amp_release",      "Amp Release",       detail::kContinuous, {}},
    {detail::VaParameter::FilterAttack,    "filter_attack",    "Filter Attack",     detail::kContinuous, {}},
    {detail::VaParameter::FilterDecay,     "filter_decay",     "Filter Decay",      detail::kContinuous, {}},
    {detail::VaParameter::FilterSustain,   "filter_sustain",   "Filter Sustain",    detail::kContinuous, {}},
    {detail::VaParameter::FilterRelease,   "filter_release",   "Filter Release",    detail::kContinuous, {}},
    {detail::VaParameter::DelayFeedback,   "delay_feedback",   "Delay Feedback",    detail::kContinuous, {}},
    {detail::VaParameter::DelayTime,       "delay_time",       "Delay Time",        detail::kContinuous, {}},
    {detail::VaParameter::DelayMix,        "delay_mix",        "Delay Mix",         detail::kContinuous, {}},
    {detail::VaParameter::DelayModulation, "delay_modulation", "Delay Modulation",  detail::kContinuous, {}},
    {detail::VaParameter::DelayStereo,     "delay_stereo",     "Delay Stereo",      detail::kContinuous, {}},
    // clang-format on
};

inline constexpr const char* kSequencerRunSymbol = "sequencer_run";
inline constexpr const char* kSequencerRunName = "Sequencer Run";

// Who runs the pattern: the host's transport (or, in a host without one, the run switch), the
// run switch alone at the performance's own tempo whatever the song does, or nobody.
enum class PatternMode { FollowHost = 0, FreeRun = 1, Off = 2 };
inline constexpr const char* kPatternSymbol = "pattern";
inline constexpr const char* kPatternName = "Pattern";
inline constexpr const char* kPatternModeNames[] = {"Follow Host", "Free Run", "Off"};

// The notification output: its buffer in bytes, at least, as the description asks of hosts.
inline constexpr const char* kNotifySymbol = "notify";
inline constexpr std::uint32_t kNotifyMinimumSize = 8192;

// The panel's sections as port groups: a run of consecutive ports from `first`.
struct PortGroup {
    const char* symbol;
    const char* name;
    std::uint32_t first;
    std::uint32_t count;
};

inline constexpr PortGroup kPortGroups[] = {
    {"lfo1", "LFO 1", kFirstParameterPort + 0, 4},
    {"lfo2", "LFO 2", kFirstParameterPort + 4, 4},
    {"oscillators", "Oscillators", kFirstParameterPort + 8, 8},
    {"mixer", "Mixer", kFirstParameterPort + 16, 4},
    {"filter", "Filter", kFirstParameterPort + 20, 5},
    {"amp_envelope", "Amp Envelope", kFirstParameterPort + 25, 4},
    {"filter_envelope", "Filter Envelope", kFirstParameterPort + 29, 4},
    {"delay", "Delay", kFirstParameterPort + 33, 5},
    {"sequencer", "Sequencer", kSequencerRunPort, 2},
};

// The group a port belongs to, or nullptr.
constexpr const PortGroup* portGroup(std::uint32_t port) {
    for (const PortGroup& group : kPortGroups) {
        if (port >= group.first && port < group.first + group.count) return &group;
    }
    return nullptr;
}

struct ScalePoint {
    float value;
    std::string label;
};

// The named values of a port, exactly where the engine stores them: a selector's positions as the
// engine reports them back, a tuning control's snapped semitone steps. Empty for other kinds.
std::vector<ScalePoint> scalePoints(const ParameterPort& port);

}  // namespace plugin
