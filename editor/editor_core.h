// The plugin's editor as every plugin format shows it: the panel in a child window of the host's,
// drawn from what its format's shell says the plugin plays, and the pointer's gestures and the
// sequencer's keys on it turned into control edits (grab, values, release: the knobs and the run
// switch), pattern edits and patch slot requests that the shell passes on to the plugin. It reads
// its window's events and draws only when the shell calls it, on the host's main thread, and draws
// only when something it shows changed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Before Xlib's headers, whose macros (None among them) would clash with the panel's names.
#include "panel/panel_gestures.h"

#include "editor/editor_state.h"
#include "editor/panel_frame.h"
#include "editor/patch_pages.h"
#include "editor/sequence_editing.h"
#include "editor/x11_canvas.h"
#include "plugin/knob_edit.h"

namespace editor {

class EditorCore {
public:
    EditorCore();

    // Makes the window in the host's parent at that size; false when it cannot (the server does
    // not know the parent, among others), leaving every X error handler as it was.
    bool open(unsigned long parent, int width, int height);
    unsigned long window() const { return canvas.window(); }
    // The display connection's file descriptor, for a host that watches it; −1 before open.
    int connectionFd() const;
    int width() const { return canvas.width(); }
    int height() const { return canvas.height(); }
    // The host destroyed the window, or the server says it does not exist: nothing is drawn
    // again.
    bool closed() const { return canvas.gone(); }

    // What the editor shows, for the shell to fill; changed() after a change draws it.
    EditorState& state() { return shown; }
    void changed() { redraw = true; }
    // A parameter's value as the plugin plays it (clamped into 0..1); the held knob follows the
    // pointer instead.
    void showValue(audio::VaParameter parameter, float value);
    // The parameter of the knob under the pointer; Count for none.
    audio::VaParameter heldParameter() const { return held; }

    // Reads every event waiting on the window's connection; the pointer's knob edits are kept
    // until taken.
    void pump();
    const std::vector<plugin::KnobEdit>& edits() const { return pending; }
    void clearEdits() { pending.clear(); }
    // The pattern's edits, oldest first, until taken.
    const std::vector<plugin::SequenceEdit>& sequenceEdits() const { return sequencing.edits(); }
    void clearSequenceEdits() { sequencing.clearEdits(); }
    // The patch slots' loads and saves asked for, oldest first, until taken; and the plugin's
    // answer to one.
    const std::vector<plugin::SlotRequest>& slotRequests() const { return patches.requests(); }
    void clearSlotRequests() { patches.clearRequests(); }
    void answerSlot(const plugin::SlotResult& result);
    // The name of the performance the plugin plays, as it tells it.
    void showPerformanceName(std::string_view name);
    // Draws the frame when something shown changed, and puts it on the window when needed.
    void draw();
    // Gives the window and its surface that size.
    void resize(int width, int height);
    // A host that hides the window and shows it again.
    void setVisible(bool visible);

private:
    void handle(const XEvent& event);
    void press(const XButtonEvent& event);
    void key(const XKeyEvent& event);
    void point(const panel::PointerEvent& event);
    void apply(const panel::PanelCommand& command);
    void toggleRunSwitch();
    // A message on the status screen for a while.
    void showNote(const panel::StatusMessage& message);
    FrameNotes frameNotes() const;
    panel::PanelView view() const;

    X11Canvas canvas;
    EditorState shown;
    panel::PanelGestures gestures;
    SequenceEditing sequencing;
    PatchPages patches;
    std::vector<plugin::KnobEdit> pending;
    audio::VaParameter held = audio::VaParameter::Count;  // the knob under the pointer
    bool redraw = true;    // the frame must be drawn again
    bool exposed = true;   // the drawn frame must be put on the window again
    std::string noteText;  // empty when none shows
    std::chrono::steady_clock::time_point noteUntil{};
    // The last press of the primary button, to tell a double click.
    unsigned long lastPressTime = 0;
    int lastPressX = -1000;
    int lastPressY = -1000;
};

}  // namespace editor
