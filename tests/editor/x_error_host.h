// The host's side of the editors' X error tests. The host runs in a process of its own (a fork of
// the test's, through the test framework's exit assertions), either with no X error handler of
// its own, so that Xlib's default one ends the process at the first X error it hears, or with one
// that counts what it hears; the process's exit status tells whether it lived and what it found.
// And the parents a host may hand an editor that the X server does not know.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <ostream>
#include <string>

namespace editor_test {

// A window the host made but has not flushed to the server yet, one it destroyed, or an id of
// the host's it never made a window of.
enum class BadParent { Unflushed, Destroyed, NeverMade };

struct XErrorCase {
    BadParent parent;
    bool hostHandler;  // the host installed an X error handler of its own
};

// Every kind of parent, with and without the host's handler.
inline constexpr XErrorCase kXErrorCases[] = {
    {BadParent::Unflushed, false}, {BadParent::Destroyed, false}, {BadParent::NeverMade, false},
    {BadParent::Unflushed, true},  {BadParent::Destroyed, true},  {BadParent::NeverMade, true},
};

void PrintTo(const XErrorCase& kind, std::ostream* out);
// The case as a test's name.
std::string caseName(const XErrorCase& kind);

// What a host process expected and found otherwise.
class HostChecks {
public:
    void expect(bool holds, const std::string& what);
    bool passed() const { return problems.empty(); }
    const std::string& report() const { return problems; }

private:
    std::string problems;
};

// Runs the host and ends the process: status 0 when all its expectations held, 2 otherwise (what
// it found is written to standard error). Xlib's default handler ends it with status 1.
[[noreturn]] void runHost(const std::function<void(HostChecks&)>& host);

// The X error handler installed now, read without changing it.
XErrorHandler installedErrorHandler();
// The host's own handler: counts the errors it hears.
int countHostError(Display* display, XErrorEvent* error);
int hostErrors();

// A parent id of that kind on the host's connection.
Window makeBadParent(Display* host, BadParent kind);
// A top-level window of the host's beside the display's corner, known to the server.
Window makeHostWindow(Display* host);

}  // namespace editor_test
