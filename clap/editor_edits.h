// The editor's knob and pattern edits on their way from the host's main thread to the thread that
// plays: rings allocated once, so neither side allocates, locks or waits. The playing side also
// tells which control's edits have all been played (their values published), so that the editor
// shows the knob it let go of from the played value only once that value is its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "plugin/knob_edit.h"
#include "plugin/sequence_edit.h"
#include "rt/spsc_ring.h"

namespace clap {

class EditorEdits {
public:
    static constexpr std::size_t kCapacity = 1024;
    static constexpr std::size_t kSequenceCapacity = 256;

    EditorEdits() : ring(kCapacity), sequenceRing(kSequenceCapacity) {}

    // Main thread: a pattern edit; false when the ring is full (to be sent again later).
    bool sendSequence(const plugin::SequenceEdit& edit) { return sequenceRing.push(edit); }
    // The playing side.
    bool takeSequence(plugin::SequenceEdit& edit) { return sequenceRing.pop(edit); }

    // Main thread: false when the ring is full (the edit is to be sent again later).
    bool send(const plugin::KnobEdit& edit) {
        if (!edit.address.known() || !ring.push(edit)) return false;
        if (edit.kind == plugin::KnobEdit::Kind::Change) ++sent[edit.address.slot()];
        return true;
    }
    // Main thread: every change sent for the control has been played and published.
    bool settled(plugin::ParameterAddress address) const {
        const int slot = address.slot();
        return played[slot].load(std::memory_order_acquire) == sent[slot];
    }

    // The playing side (the audio thread, or the main thread in a flush while inactive).
    bool take(plugin::KnobEdit& edit) {
        if (!ring.pop(edit)) return false;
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
    rt::SpscRing<plugin::KnobEdit> ring;
    rt::SpscRing<plugin::SequenceEdit> sequenceRing;
    std::uint32_t sent[plugin::kControlCount] = {};   // by slot; the main thread's
    std::uint32_t taken[plugin::kControlCount] = {};  // the playing side's
    bool anyTaken = false;
    std::atomic<std::uint32_t> played[plugin::kControlCount] = {};
};

}  // namespace clap
