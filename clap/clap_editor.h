// The CLAP plugin's editor: the shared editor (editor/editor_core.h) in the host's X11 window,
// run by the host's timer on its main thread. Each tick reads the window's events, sends the knob
// edits to the block through the instance (which tells the host), serves the patch slots' loads
// and saves, follows the values the instrument's core published, and draws what changed.
#pragma once

#include <clap/ext/timer-support.h>

#include <cstdint>

#include "clap/clap_instrument.h"
#include "editor/editor_core.h"
#include "editor/editor_size.h"

namespace clap {

class ClapEditor {
public:
    // The host's timer support, which ticks the editor; null when the host offers none.
    static const clap_host_timer_support_t* hostTimers(const clap_host_t* host);

    ClapEditor(ClapInstrument& instrument, const clap_host_timer_support_t* timers);
    ~ClapEditor();
    ClapEditor(const ClapEditor&) = delete;
    ClapEditor& operator=(const ClapEditor&) = delete;

    // False when the host did not give the editor a timer.
    bool ticking() const { return timerId != CLAP_INVALID_ID; }
    clap_id timer() const { return timerId; }

    // Makes the window in the host's window; false when it cannot (or already has one).
    bool attach(unsigned long parent);
    // The window's size, taken as editor/editor_size.h takes it.
    void size(std::uint32_t& width, std::uint32_t& height) const;
    bool setSize(std::uint32_t width, std::uint32_t height);
    bool show(bool visible);
    void tick();

    // The size the window suggests for that one (editor/editor_size.h).
    static void adjust(std::uint32_t& width, std::uint32_t& height);

private:
    // The editor's tick told in CLAP's terms: edits to the instance's rings, slots served at
    // once, and what the core plays shown.
    struct Link;

    ClapInstrument& instrument;
    const clap_host_timer_support_t* timers;
    clap_id timerId = CLAP_INVALID_ID;
    editor::EditorCore core;
    bool attached = false;
    bool visible = true;
    editor::WindowSize windowSize = editor::preferredEditorSize();  // suits the screen
};

}  // namespace clap
