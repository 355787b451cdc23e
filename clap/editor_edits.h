// The editor's knob and pattern edits on their way from the host's main thread to the thread that
// plays (plugin/edit_queue.h), the pattern's first.
#pragma once

#include "plugin/edit_queue.h"
#include "plugin/knob_edit.h"
#include "plugin/sequence_edit.h"

namespace clap {

class EditorEdits {
public:
    EditorEdits() : knobs(plugin::kKnobEditRoom), patterns(plugin::kPatternEditRoom) {}

    // Main thread: the edits wait to be sent.
    void post(const plugin::KnobEdit& edit) {
        if (edit.address.known()) knobs.post(edit);
    }
    void post(const plugin::SequenceEdit& edit) { patterns.post(edit); }
    // Main thread: sends what waits, as far as the rings have room; true when any went.
    bool send() {
        const bool pattern = patterns.send() > 0;
        const bool turned = knobs.send() > 0;
        return pattern || turned;
    }

    // The playing side (the audio thread, or the main thread in a flush while inactive).
    bool take(plugin::SequenceEdit& edit) { return patterns.take(edit); }
    bool take(plugin::KnobEdit& edit) { return knobs.take(edit); }

private:
    plugin::EditQueue<plugin::KnobEdit> knobs;
    plugin::EditQueue<plugin::SequenceEdit> patterns;
};

}  // namespace clap
