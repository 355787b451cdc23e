// The editor of a plugin whose instrument core is in the same object (CLAP, VST3): it shows
// what the core plays, as its last block published it.
#pragma once

#include "editor/editor_core.h"
#include "plugin/instrument_core.h"

namespace editor {

// Every knob's value but those the shell keeps (by parameter id: the knob still shows the value
// the editor sent), whether the sequencer runs, the step playing, the pattern's length
// and notes, and the rate.
void showPlayed(const plugin::InstrumentCore& played, const bool (&keep)[audio::kParameterCount],
                EditorCore& editor);

}  // namespace editor
