// The plugin's editor as every plugin format shows it: the panel in a child window of the host's,
// drawn from what its format's shell says the plugin plays, and the pointer's gestures and the
// sequencer's keys on it turned into control edits (grab, values, release: the knobs and the run
// switch), pattern edits and patch slot requests that the shell passes on to the plugin. It reads
// its window's events and draws only when the shell calls it, on the host's main thread, and draws
// only when something it shows changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Before Xlib's headers, whose macros (None among them) would clash with the panel's names.
#include "panel/panel_gestures.h"

#include "editor/editor_state.h"
#include "editor/panel_frame.h"
#include "editor/patch_pages.h"
#include "editor/released_knobs.h"
#include "editor/sequence_editing.h"
#include "editor/x11_canvas.h"
#include "plugin/knob_edit.h"

namespace editor {

class EditorCore {
public:
    // How often a host's timer runs the editor, about 30 frames a second: a knob the host
    // automates moves smoothly, a held one follows the pointer.
    static constexpr std::uint32_t kTickMilliseconds = 33;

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
    // A parameter's value as the plugin plays it (clamped into 0..1). Its knob shows it but while
    // held, and after its release until the plugin has played the editor's last change of it
    // (editor/released_knobs.h).
    void showValue(audio::VaParameter parameter, float value);
    // The format: the newest of the editor's changes of the parameter the plugin has played.
    void confirm(audio::VaParameter parameter, std::uint32_t change);
    // The parameter of the knob under the pointer; Count for none.
    audio::VaParameter heldParameter() const { return held; }

    // One tick of the host's timer or idle call, the same in every format: the window's events
    // read; the edits handed to the format's link in the order made: link.knob(KnobEdit) for the
    // knobs' and the run switch's, link.pattern(SequenceEdit) for the pattern's,
    // link.slot(SlotRequest, SlotResult&) for the patch slots' requests (true when it answers at
    // once); link.follow(*this) to show what the plugin plays; and the frame drawn when something
    // shown changed. False, and nothing done, once the host's window is gone.
    template <typename Link>
    bool tick(Link& link) {
        if (closed()) return false;
        pump();
        for (const plugin::KnobEdit& edit : pending)
            link.knob(edit);
        pending.clear();
        for (const plugin::SequenceEdit& edit : sequencing.edits())
            link.pattern(edit);
        sequencing.clearEdits();
        for (const plugin::SlotRequest& request : patches.requests()) {
            if (plugin::SlotResult result; link.slot(request, result)) answerSlot(result);
        }
        patches.clearRequests();
        link.follow(*this);
        draw();
        return !closed();
    }

    // The plugin's answer to a patch slot request.
    void answerSlot(const plugin::SlotResult& result);
    // The name of the performance the plugin plays, as it tells it.
    void showPerformanceName(std::string_view name);
    // How many notes and other MIDI messages the plugin has heard so far, as its shell counts
    // them: each new one lights the status screen's input light a moment (a note as a note).
    void heard(std::uint32_t notes, std::uint32_t messages);
    // Draws the frame when something shown changed, and puts it on the window when needed.
    void draw();
    // Gives the window and its surface that size.
    void resize(int width, int height);
    // A host that hides the window and shows it again; nothing is drawn while it is hidden.
    void setVisible(bool visible);

private:
    // Reads every event waiting on the window's connection; its edits wait for the tick.
    void pump();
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
    // A parameter's value shown, and the value the plugin plays as last told.
    void display(audio::VaParameter parameter, float value);

    std::vector<plugin::KnobEdit> pending;
    audio::VaParameter held = audio::VaParameter::Count;  // the knob under the pointer
    ReleasedKnobs knobs;
    float played[audio::kParameterCount];
    bool visible = true;                                  // the host shows the window
    bool redraw = true;    // the frame must be drawn again
    bool exposed = true;   // the drawn frame must be put on the window again
    std::string noteText;  // empty when none shows
    std::chrono::steady_clock::time_point noteSince{};
    std::chrono::steady_clock::time_point noteUntil{};
    int shownScroll = 0;  // how far the note on the window had scrolled
    // The status screen's input light: until when it is lit, for what, and as on the window.
    std::chrono::steady_clock::time_point lightUntil{};
    panel::InputLight lightFor = panel::InputLight::Off;
    panel::InputLight shownLight = panel::InputLight::Off;
    // The last press of the primary button, to tell a double click.
    unsigned long lastPressTime = 0;
    int lastPressX = -1000;
    int lastPressY = -1000;
};

}  // namespace editor
