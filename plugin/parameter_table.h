// The instrument's controls in the order of the panel, which is the order every plugin format
// lists them in: the 38 sound parameters, the sequencer's run switch and the pattern's mode, each
// with the symbol and the name hosts keep and show, how a host should offer it, and the panel's
// section it sits in. The plugins, the generator of the LV2 description and the editor read this
// one table; each format numbers the controls its own way at its boundary.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "audio/va_parameter.h"
#include "plugin/parameter_address.h"
#include "plugin/pattern_mode.h"

namespace plugin {

// How a host should offer a parameter.
enum class ControlKind {
    Continuous,
    Selector,  // only its named positions (waveforms, LFO shapes and destinations, noise types)
    Tuning,    // continuous, with the semitone steps it snaps to named
};

struct ParameterInfo {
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

// The 38 sound parameters in the order of the panel.
inline constexpr ParameterInfo kSoundParameters[audio::kParameterCount] = {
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
inline constexpr const char* kPatternSymbol = "pattern";
inline constexpr const char* kPatternName = "Pattern";

namespace detail {

constexpr std::array<ParameterAddress, kControlCount> panelOrder() {
    std::array<ParameterAddress, kControlCount> order{};
    for (int i = 0; i < audio::kParameterCount; ++i)
        order[std::size_t(i)] = kSoundParameters[i].parameter;
    order[audio::kParameterCount] = ParameterAddress::runSwitch();
    order[audio::kParameterCount + 1] = ParameterAddress::patternMode();
    return order;
}

}  // namespace detail

// Every control in the order of the panel: the sound parameters as kSoundParameters lists them,
// then the run switch and the pattern's mode.
inline constexpr std::array<ParameterAddress, kControlCount> kPanelOrder = detail::panelOrder();

namespace detail {

constexpr std::array<int, kControlCount> panelPositions() {
    std::array<int, kControlCount> positions{};
    for (int i = 0; i < kControlCount; ++i)
        positions[std::size_t(kPanelOrder[std::size_t(i)].slot())] = i;
    return positions;
}
inline constexpr std::array<int, kControlCount> kPanelPositions = panelPositions();

}  // namespace detail

// The control's place in kPanelOrder; −1 for no control.
constexpr int panelPosition(ParameterAddress address) {
    return address.known() ? detail::kPanelPositions[std::size_t(address.slot())] : -1;
}

// The table's entry of a sound parameter; nullptr for any other control.
constexpr const ParameterInfo* soundInfo(ParameterAddress address) {
    return address.isSound() ? &kSoundParameters[panelPosition(address)] : nullptr;
}

// The control's symbol and name, as hosts keep and show them; empty for no control.
constexpr const char* symbolOf(ParameterAddress address) {
    if (const ParameterInfo* info = soundInfo(address)) return info->symbol;
    if (address.isRunSwitch()) return kSequencerRunSymbol;
    if (address.isPatternMode()) return kPatternSymbol;
    return "";
}

constexpr const char* nameOf(ParameterAddress address) {
    if (const ParameterInfo* info = soundInfo(address)) return info->name;
    if (address.isRunSwitch()) return kSequencerRunName;
    if (address.isPatternMode()) return kPatternName;
    return "";
}

// The panel's sections: each a run of `count` controls of kPanelOrder from position `first`.
struct PanelSection {
    const char* symbol;
    const char* name;
    int first;
    int count;
};

inline constexpr PanelSection kPanelSections[] = {
    {"lfo1", "LFO 1", 0, 4},
    {"lfo2", "LFO 2", 4, 4},
    {"oscillators", "Oscillators", 8, 8},
    {"mixer", "Mixer", 16, 4},
    {"filter", "Filter", 20, 5},
    {"amp_envelope", "Amp Envelope", 25, 4},
    {"filter_envelope", "Filter Envelope", 29, 4},
    {"delay", "Delay", 33, 5},
    {"sequencer", "Sequencer", audio::kParameterCount, 2},
};

// The section a control sits in, or nullptr.
constexpr const PanelSection* sectionOf(ParameterAddress address) {
    const int position = panelPosition(address);
    for (const PanelSection& section : kPanelSections) {
        if (position >= section.first && position < section.first + section.count) return &section;
    }
    return nullptr;
}

struct ScalePoint {
    float value;
    std::string label;
};

// The named values of a sound parameter, exactly where the engine stores them: a selector's
// positions as the engine reports them back, a tuning control's snapped semitone steps. Empty for
// other kinds.
std::vector<ScalePoint> scalePoints(const ParameterInfo& parameter);

}  // namespace plugin
