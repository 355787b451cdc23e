// The core's published values and sequencer into the editor's state.
#include "editor/played_feed.h"

#include <cmath>

namespace editor {

void showPlayed(const plugin::InstrumentCore& played, const plugin::EditsPlayed& edits,
                EditorCore& editor) {
    // The changes played first: the values read after them are at least as new.
    std::uint32_t changes[audio::kParameterCount];
    for (int p = 0; p < audio::kParameterCount; ++p)
        changes[p] = edits.playedChange(static_cast<audio::VaParameter>(p));
    float values[audio::kParameterCount];
    played.readPublished(values);
    for (int p = 0; p < audio::kParameterCount; ++p) {
        const auto parameter = static_cast<audio::VaParameter>(p);
        editor.showValue(parameter, values[p]);
        editor.confirm(parameter, changes[p]);
    }
    instrument::PlayState published;
    played.readSequencer(published);
    EditorState& state = editor.state();
    bool changed = false;
    auto set = [&changed](auto& field, auto value) {
        changed |= field != value;
        field = value;
    };
    // Bounded as the LV2 editor bounds the plugin's reports.
    set(state.play, instrument::boundedPlayState(published, state.play.tempo));
    set(state.pattern, int(played.patternMode()));
    set(state.runSwitch, played.sequencerRunOn());
    const double rate = played.sampleRate();
    if (rate >= 1000.0 && rate <= 1e6) set(state.sampleRate, int(std::lround(rate)));
    if (changed) editor.changed();
    // Named only on this thread, the host's main one, where states and slots are loaded.
    editor.showPerformanceName(played.performanceName());
}

}  // namespace editor
