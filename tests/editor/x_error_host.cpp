// The host process's checks, its handler and its parents.
#include "tests/editor/x_error_host.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace editor_test {

namespace {

std::atomic<int> gHostErrors{0};

// A handler of the process's own, to find the one installed without leaving it installed.
int probeError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

void PrintTo(const XErrorCase& kind, std::ostream* out) {
    *out << caseName(kind);
}

std::string caseName(const XErrorCase& kind) {
    const char* parent = kind.parent == BadParent::Unflushed   ? "Unflushed"
                         : kind.parent == BadParent::Destroyed ? "Destroyed"
                                                               : "NeverMade";
    return std::string(parent) + (kind.hostHandler ? "WithTheHostsHandler" : "WithXlibsHandler");
}

void HostChecks::expect(bool holds, const std::string& what) {
    if (!holds) problems += what + "\n";
}

void runHost(const std::function<void(HostChecks&)>& host) {
    HostChecks checks;
    host(checks);
    std::fputs(checks.report().c_str(), stderr);
    std::fflush(stderr);
    // Straight out: the forked process shares the test's display server and files, whose owners
    // live on in the test's own process.
    ::_exit(checks.passed() ? 0 : 2);
}

XErrorHandler installedErrorHandler() {
    const XErrorHandler installed = XSetErrorHandler(probeError);
    XSetErrorHandler(installed);
    return installed;
}

int countHostError(Display*, XErrorEvent*) {
    gHostErrors.fetch_add(1);
    return 0;
}

int hostErrors() {
    return gHostErrors.load();
}

Window makeBadParent(Display* host, BadParent kind) {
    const Window root = DefaultRootWindow(host);
    switch (kind) {
        case BadParent::Unflushed:
            return XCreateSimpleWindow(host, root, 0, 0, 640, 360, 0, 0, 0x202020);
        case BadParent::Destroyed: {
            const Window gone = XCreateSimpleWindow(host, root, 0, 0, 640, 360, 0, 0, 0x202020);
            XSync(host, False);
            XDestroyWindow(host, gone);
            XSync(host, False);
            return gone;
        }
        case BadParent::NeverMade:
            return Window(XAllocID(host));
    }
    return 0;
}

Window makeHostWindow(Display* host) {
    const Window window =
        XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1152, 648, 0, 0, 0x202020);
    XMapRaised(host, window);
    XSync(host, False);
    return window;
}

}  // namespace editor_test
