// The ALSA and JACK libraries print their own errors and notices straight to the terminal (a
// missing sequencer device, a JACK server that is not running). They are routed through the
// program's log at debug level instead, shown only with --verbose.
#pragma once

#include <sstream>
#include <streambuf>

namespace app {

// Installs the handlers; call before SDL or the MIDI service open either library.
void routeLibraryMessagesToLog();

// For its lifetime, what is written to std::cerr (RtMidi reports a failed connection there
// before it can call anyone back) is collected, and sent to the debug log line by line at the
// end. Only for start-up, while no other thread writes to std::cerr.
class StandardErrorToLog {
public:
    explicit StandardErrorToLog(const char* source);
    ~StandardErrorToLog();
    StandardErrorToLog(const StandardErrorToLog&) = delete;
    StandardErrorToLog& operator=(const StandardErrorToLog&) = delete;

private:
    const char* source;
    std::ostringstream collected;
    std::streambuf* previous;
};

}  // namespace app
