// The editor of a plugin whose instrument core is in the same object (CLAP, VST3): it shows
// what the core plays, as its last block published it.
#pragma once

#include "editor/editor_core.h"
#include "plugin/edits_played.h"
#include "plugin/instrument_core.h"

namespace editor {

// Every parameter's value, which of the editor's changes have played, the pattern as it plays,
// the sequencer's controls, the performance's name and the rate.
void showPlayed(const plugin::InstrumentCore& played, const plugin::EditsPlayed& edits,
                EditorCore& editor);

}  // namespace editor
