// The editor's guard around its own Xlib work: while a trap lives, the X server's errors for the
// editor's display connection are kept in the trap instead of reaching the process's error
// handler, whose default (Xlib's own) ends the process, and with it the host, for a window the host
// destroyed or never made. Errors for any other connection go on to the handler that was installed
// before, which the trap puts back when it ends. The traps of every editor in the process are
// installed and removed one thread at a time; a trap made while its thread holds one already
// (for the same connection or another) works inside the first.
#pragma once

#include <X11/Xlib.h>

namespace editor {

class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has answered every request sent so far: their errors are here then.
    void sync();
    // Whether the server refused a request of the connection while the trap lived.
    bool refused() const { return errors > 0; }
    // Whether one was refused because a window it named does not exist (any more).
    bool windowMissing() const { return missing; }

private:
    static int keepOrForward(Display* display, XErrorEvent* error);

    Display* display;
    XErrorTrap* outer;  // the trap this thread held before this one, or null
    XErrorHandler previous = nullptr;
    int errors = 0;
    bool missing = false;
};

}  // namespace editor
