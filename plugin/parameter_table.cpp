// Scale points of the sound parameters, taken from the engine itself so that each named value is
// exactly a position the engine stores: set a selector to its k-th position and read back what it
// reports; snap each semitone step of the tuning control and name it by what it sounds.
#include "plugin/parameter_table.h"

#include <cmath>
#include <memory>

#include "audio/virtual_analog_synth.h"

namespace plugin {

namespace {

using audio::VirtualAnalogSynth;

constexpr bool everyParameterOnce() {
    bool seen[audio::kParameterCount] = {};
    for (const ParameterInfo& info : kSoundParameters) {
        const int id = audio::parameterIndex(info.parameter);
        if (id < 0 || seen[id]) return false;
        seen[id] = true;
    }
    return true;
}
static_assert(everyParameterOnce(), "the table holds each sound parameter once");

// The sections follow each other without a gap from the first control to the last.
constexpr bool sectionsTileTheControls() {
    int next = 0;
    for (const PanelSection& section : kPanelSections) {
        if (section.first != next || section.count == 0) return false;
        next += section.count;
    }
    return next == kControlCount;
}
static_assert(sectionsTileTheControls(), "every control is in one panel section");

// The tuning control's outer zone steps through 2..12 semitones from the edge of the fine zone.
constexpr int kFirstCoarseStep = 2;
constexpr int kLastCoarseStep = 12;
constexpr float kFineZone = 0.42f;
constexpr float kCoarseStepWidth = (1.0f - kFineZone) / 10.0f;

std::string semitoneLabel(float semitones) {
    const long whole = std::lround(semitones);
    std::string label = whole > 0 ? "+" : "";
    label += std::to_string(whole);
    label += " st";
    return label;
}

std::vector<ScalePoint> tuningPoints() {
    std::vector<ScalePoint> points;
    auto add = [&](float raw) {
        const float snapped = VirtualAnalogSynth::quantizeTuningControl(raw);
        points.push_back({snapped, semitoneLabel(VirtualAnalogSynth::tuningSemitones(snapped))});
    };
    for (int step = kLastCoarseStep; step >= kFirstCoarseStep; --step)
        add(0.5f - (kFineZone + (step - kFirstCoarseStep) * kCoarseStepWidth) / 2.0f);
    add(0.5f);
    for (int step = kFirstCoarseStep; step <= kLastCoarseStep; ++step)
        add(0.5f + (kFineZone + (step - kFirstCoarseStep) * kCoarseStepWidth) / 2.0f);
    return points;
}

std::vector<ScalePoint> selectorPoints(const ParameterInfo& port) {
    auto synth = std::make_unique<VirtualAnalogSynth>(48000);
    std::vector<ScalePoint> points;
    const auto last = static_cast<float>(port.positionNames.size() - 1);
    for (std::size_t k = 0; k < port.positionNames.size(); ++k) {
        synth->setParameterValue(port.parameter, static_cast<float>(k) / last);
        points.push_back({synth->parameterValue(port.parameter), port.positionNames[k]});
    }
    return points;
}

}  // namespace

std::vector<ScalePoint> scalePoints(const ParameterInfo& port) {
    switch (port.kind) {
        case ControlKind::Selector:
            return selectorPoints(port);
        case ControlKind::Tuning:
            return tuningPoints();
        case ControlKind::Continuous:
            break;
    }
    return {};
}

}  // namespace plugin
