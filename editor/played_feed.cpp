// The core's published values and sequencer into the editor's state.
#include "editor/played_feed.h"

#include <algorithm>
#include <cmath>

namespace editor {

void showPlayed(const plugin::InstrumentCore& played, const bool (&keep)[audio::kParameterCount],
                EditorCore& editor) {
    for (int p = 0; p < audio::kParameterCount; ++p) {
        if (keep[p]) continue;
        const auto parameter = static_cast<audio::VaParameter>(p);
        editor.showValue(parameter, played.publishedValue(parameter));
    }
    plugin::SequencerShown sequencer;
    played.readSequencer(sequencer);
    EditorState& state = editor.state();
    bool changed = false;
    auto set = [&changed](auto& field, auto value) {
        changed |= field != value;
        field = value;
    };
    set(state.running, sequencer.running);
    // Bounded as the LV2 editor bounds the plugin's reports.
    set(state.playingStep,
        sequencer.playingStep >= 0 && sequencer.playingStep < audio::kSequenceStepCount
            ? int(sequencer.playingStep)
            : -1);
    set(state.sequenceLength,
        int(std::clamp<std::int32_t>(sequencer.length, 1, audio::kSequenceStepCount)));
    for (int s = 0; s < audio::kSequenceStepCount; ++s) {
        const std::int32_t note = sequencer.notes[s];
        set(state.notes[s], note >= 0 && note <= 127 ? note : std::int32_t(-1));
        set(state.locks[s],
            std::clamp<std::int32_t>(sequencer.locks[s], 0, audio::kParameterCount));
    }
    set(state.motionLanes,
        int(std::clamp<std::int32_t>(sequencer.motionLanes, 0, audio::kParameterCount)));
    if (std::isfinite(sequencer.tempo)) set(state.tempo, sequencer.tempo);
    set(state.recordStep,
        sequencer.recordStep >= 0 && sequencer.recordStep < audio::kSequenceStepCount
            ? int(sequencer.recordStep)
            : -1);
    set(state.pattern, int(played.patternMode()));
    set(state.runSwitch, played.sequencerRunOn());
    const double rate = played.sampleRate();
    if (rate >= 1000.0 && rate <= 1e6) set(state.sampleRate, int(std::lround(rate)));
    if (changed) editor.changed();
    // Named only on this thread, the host's main one, where states and slots are loaded.
    editor.showPerformanceName(played.performanceName());
}

}  // namespace editor
