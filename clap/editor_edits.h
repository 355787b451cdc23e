// The editor's knob and pattern edits on their way from the host's main thread to the thread that
// plays (plugin/edit_queue.h). The playing side also tells which control's edits have all been
// played (their values published), so that the editor shows the knob it let go of from the
// played value only once that value is its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "plugin/edit_queue.h"
#include "plugin/knob_edit.h"
#include "plugin/parameter_address.h"
#include "plugin/sequence_edit.h"

namespace clap {

class EditorEdits {
public:
    EditorEdits() : knobs(plugin::kKnobEditRoom), patterns(plugin::kPatternEditRoom) {}

    // Main thread: the edits wait to be sent.
    void post(const plugin::KnobEdit& edit) {
        if (!edit.address.known()) return;
        knobs.post(edit);
        if (edit.kind == plugin::KnobEdit::Kind::Change) ++sent[edit.address.slot()];
    }
    void post(const plugin::SequenceEdit& edit) { patterns.post(edit); }
    // Main thread: sends what waits, the pattern's edits first, as far as the rings have room;
    // true when any went.
    bool send() {
        const bool pattern = patterns.send() > 0;
        const bool turned = knobs.send() > 0;
        return pattern || turned;
    }
    // Main thread: every change sent for the control has been played and published.
    bool settled(plugin::ParameterAddress address) const {
        const int slot = address.slot();
        return played[slot].load(std::memory_order_acquire) == sent[slot];
    }

    // The playing side (the audio thread, or the main thread in a flush while inactive).
    bool take(plugin::SequenceEdit& edit) { return patterns.take(edit); }
    bool take(plugin::KnobEdit& edit) {
        if (!knobs.take(edit)) return false;
        if (edit.kind == plugin::KnobEdit::Kind::Change) {
            ++taken[edit.address.slot()];
            anyTaken = true;
        }
        return true;
    }
    // After the values taken were published.
    void markPlayed() {
        if (!anyTaken) return;
        for (int i = 0; i < plugin::kControlCount; ++i)
            played[i].store(taken[i], std::memory_order_release);
        anyTaken = false;
    }

private:
    plugin::EditQueue<plugin::KnobEdit> knobs;
    plugin::EditQueue<plugin::SequenceEdit> patterns;
    std::uint32_t sent[plugin::kControlCount] = {};   // by slot; the main thread's
    std::uint32_t taken[plugin::kControlCount] = {};  // the playing side's
    bool anyTaken = false;
    std::atomic<std::uint32_t> played[plugin::kControlCount] = {};
};

}  // namespace clap
