// The editor's knob and pattern edits on their way from the host's main thread to the thread that
// plays: rings allocated once, so neither side allocates, locks or waits. The playing side also
// tells which entry's edits have all been played (their values published), so that the editor shows
// the knob it let go of from the played value only once that value is its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "plugin/parameter_list.h"
#include "plugin/sequence_edit.h"
#include "rt/spsc_ring.h"

namespace plugin {

struct EditorEdit {
    enum class Kind : std::uint8_t { Begin, Change, End };
    Kind kind = Kind::Change;
    int index = 0;  // the entry of the parameter list
    float value = 0.0f;
};

class EditorEdits {
public:
    static constexpr std::size_t kCapacity = 1024;
    static constexpr std::size_t kSequenceCapacity = 256;

    EditorEdits() : ring(kCapacity), sequenceRing(kSequenceCapacity) {}

    // Main thread: a pattern edit; false when the ring is full (to be sent again later).
    bool sendSequence(const SequenceEdit& edit) { return sequenceRing.push(edit); }
    // The playing side.
    bool takeSequence(SequenceEdit& edit) { return sequenceRing.pop(edit); }

    // Main thread: false when the ring is full (the edit is to be sent again later).
    bool send(const EditorEdit& edit) {
        if (edit.index < 0 || edit.index >= kListedParameterCount || !ring.push(edit)) return false;
        if (edit.kind == EditorEdit::Kind::Change) ++sent[edit.index];
        return true;
    }
    // Main thread: every change sent for the entry has been played and published.
    bool settled(int index) const {
        return played[index].load(std::memory_order_acquire) == sent[index];
    }

    // The playing side (the audio thread, or the main thread in a flush while inactive).
    bool take(EditorEdit& edit) {
        if (!ring.pop(edit)) return false;
        if (edit.kind == EditorEdit::Kind::Change) {
            ++taken[edit.index];
            anyTaken = true;
        }
        return true;
    }
    // After the values taken were published.
    void markPlayed() {
        if (!anyTaken) return;
        for (int i = 0; i < kListedParameterCount; ++i)
            played[i].store(taken[i], std::memory_order_release);
        anyTaken = false;
    }

private:
    rt::SpscRing<EditorEdit> ring;
    rt::SpscRing<SequenceEdit> sequenceRing;
    std::uint32_t sent[kListedParameterCount] = {};   // main thread's
    std::uint32_t taken[kListedParameterCount] = {};  // playing side's
    bool anyTaken = false;
    std::atomic<std::uint32_t> played[kListedParameterCount] = {};
};

}  // namespace plugin
