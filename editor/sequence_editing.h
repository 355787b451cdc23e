// Editing the pattern from the editor's panel, as the program does it: the step selected and the
// page shown, a step's note toggled by a double click, moved by semitones or cleared, the length
// stepped through 16 to 64, the two presses that clear the whole pattern and its motion, REC, and
// the tempo knob on the performance's own tempo. The
// selection and the page stay in the editor, which a host may close and open at will; each change
// to the pattern becomes an edit for the plugin, and the status screen says what was done.
#pragma once

#include <chrono>
#include <vector>

#include "editor/editor_state.h"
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
    void disarmClear() { clearArmed = false; }

    int selectedStep() const { return selected; }
    int page() const { return shownPage; }
    bool clearSafetyArmed() const { return clearArmed; }

    // The edits made, oldest first, until taken.
    const std::vector<plugin::SequenceEdit>& edits() const { return pending; }
    void clearEdits() { pending.clear(); }

private:
    void select(int step, int length);
    void turnPage(int pages, int length);
    void edit(EditorState& shown, const plugin::SequenceEdit& made);

    int selected = 0;
    int shownPage = 0;
    bool pageHeld = false;  // paged by hand: the page stops following until the next start
    bool wasRunning = false;
    int followedRecordStep = -1;  // the record step the selection last followed
    bool clearArmed = false;
    Clock::time_point clearDeadline{};
    std::vector<plugin::SequenceEdit> pending;
};

}  // namespace editor
