// The editor's extensions of the CLAP plugin: clap.gui (embedded in the host's X11 window) and
// clap.timer-support, whose ticks run it.
#pragma once

namespace clap {

const void* clapEditorExtension(const char* id);

}  // namespace clap
