// Installing, serving and removing the editor's X error handler.
#include "editor/x_error_trap.h"

#include <atomic>
#include <mutex>

namespace editor {

namespace {

// Held from a thread's first trap until its last one ends: while an editor's handler is installed,
// no other thread installs or removes one.
std::recursive_mutex gTrapLock;
// Where the errors of other connections go: the handler that was installed before the traps. It
// is read on whichever thread Xlib reports an error, so it is atomic.
std::atomic<XErrorHandler> gForward{nullptr};
// This thread's innermost trap. Xlib reports a connection's errors on the thread reading it, and
// the editor reads its connection only inside its traps, so its errors always find their trap.
thread_local XErrorTrap* gInnermost = nullptr;

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display(display), outer(gInnermost) {
    gTrapLock.lock();
    if (outer == nullptr) {
        previous = XSetErrorHandler(keepOrForward);
        gForward.store(previous);
    }
    gInnermost = this;
}

XErrorTrap::~XErrorTrap() {
    gInnermost = outer;
    if (outer == nullptr) {
        XSetErrorHandler(previous);
    } else if (outer->display == display) {
        // The outer trap guards the same connection: it hears of these errors too.
        outer->errors += errors;
        outer->missing = outer->missing || missing;
    }
    gTrapLock.unlock();
}

void XErrorTrap::sync() {
    XSync(display, False);
}

int XErrorTrap::keepOrForward(Display* display, XErrorEvent* error) {
    for (XErrorTrap* trap = gInnermost; trap != nullptr; trap = trap->outer) {
        if (trap->display != display) continue;
        ++trap->errors;
        if (error->error_code == BadWindow || error->error_code == BadDrawable)
            trap->missing = true;
        return 0;
    }
    const XErrorHandler forward = gForward.load();
    return forward != nullptr && forward != keepOrForward ? forward(display, error) : 0;
}

}  // namespace editor
