// Editing the pattern from the editor's panel by the instrument's screen rules
// (instrument/sequencer_screen.h), as the program does, and the tempo knob on the performance's
// own tempo. The selection and the page stay in the editor, which a host may close and open at
// will; each change to the pattern becomes an edit for the plugin, shown at once until the
// plugin's next report confirms it, and the status screen says what was done.
#pragma once

#include <chrono>
#include <vector>

#include "editor/editor_state.h"
#include "instrument/sequencer_screen.h"
#include "panel/panel_gestures.h"
#include "panel/sequence_messages.h"
#include "plugin/sequence_edit.h"

namespace editor {

class SequenceEditing {
public:
    using Clock = std::chrono::steady_clock;

    SequenceEditing();

    // Takes a command of the sequencer screen and its buttons (REC, CLEAR, LENGTH) on the pattern
    // as shown; false for any other command. An edit shows at once (the plugin's next report
    // confirms it); what the status screen is to say goes into said.
    bool apply(const panel::PanelCommand& command, EditorState& shown, Clock::time_point now,
               panel::StatusMessage& said);
    // While the pattern plays the page follows the playing step, unless the user paged by hand
    // since it started; while recording, the selection follows where the next note goes; the
    // clear safety runs out.
    void follow(const EditorState& shown, Clock::time_point now);
    // Any press but a timely second one on CLEAR disarms the safety.
    void disarmClear() { screen.disarmClear(); }

    int selectedStep() const { return screen.selectedStep; }
    int page() const { return screen.sequencePage; }
    bool clearSafetyArmed() const { return screen.clearArmed; }

    // The edits made, oldest first, until taken.
    const std::vector<plugin::SequenceEdit>& edits() const { return pending; }
    void clearEdits() { pending.clear(); }

private:
    // The screen's outcome: its edit made for the plugin and shown, its words said.
    void carry(const instrument::ScreenOutcome& outcome, EditorState& shown,
               panel::StatusMessage& said);
    void edit(EditorState& shown, const plugin::SequenceEdit& made);

    instrument::SequencerScreen screen;
    std::vector<plugin::SequenceEdit> pending;
};

}  // namespace editor
