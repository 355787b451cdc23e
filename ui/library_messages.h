// The ALSA and JACK libraries print their own errors and notices straight to the terminal (a
// missing sequencer device, a JACK server that is not running). They are routed through the
// program's log at debug level instead, shown only with --verbose.
#pragma once

namespace ui {

// Installs the handlers; call before SDL or the MIDI service open either library.
void routeLibraryMessagesToLog();

}  // namespace ui
