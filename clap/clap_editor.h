// The CLAP plugin's editor: the shared editor (editor/editor_core.h) in the host's X11 window,
// run by the host's timer on its main thread. Each tick reads the window's events, sends the knob
// edits to the block through the instance (which tells the host), serves the patch slots' loads
// and saves, follows the values the instrument's core published, and draws what changed.
#pragma once

#include <clap/ext/timer-support.h>

#include <cstdint>

#include "clap/clap_instrument.h"
#include "editor/editor_core.h"
#include "plugin/waiting_edits.h"

namespace clap {

class ClapEditor {
public:
    // About 30 frames a second: a knob the host automates moves smoothly, a held one follows the
    // pointer.
    static constexpr std::uint32_t kTickMilliseconds = 33;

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
    void size(std::uint32_t& width, std::uint32_t& height) const;
    bool setSize(std::uint32_t width, std::uint32_t height);
    bool show(bool visible);
    void tick();

    // The nearest size of the panel's shape within that one, no smaller than the least.
    static void adjust(std::uint32_t& width, std::uint32_t& height);

private:
    void sendEdits();
    void followCore();

    ClapInstrument& instrument;
    const clap_host_timer_support_t* timers;
    clap_id timerId = CLAP_INVALID_ID;
    editor::EditorCore core;
    bool attached = false;
    bool visible = true;
    std::uint32_t width = editor::kDefaultWidth;
    std::uint32_t height = editor::kDefaultHeight;
    // Edits the ring had no room for, sent first on the next tick.
    plugin::WaitingEdits<plugin::KnobEdit> waiting;
    plugin::WaitingEdits<plugin::SequenceEdit> waitingSequence;
};

}  // namespace clap
