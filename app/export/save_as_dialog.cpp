/*
 * Runs a desktop file chooser as a child process and turns the path it prints into an outcome.
 * start() looks for zenity, then kdialog, and spawns it with its standard output on a pipe; poll()
 * or wait() gathers that text and the exit status, and both end in finish(), which picks Chosen or
 * Cancelled. A positive child means a dialog is running, output is the pipe's read end or -1, and
 * printed keeps the text between calls.
 */
#include "app/export/save_as_dialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPrintedBytes = 65536;

// The first executable of that name on PATH, or an empty path.
fs::path findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    const std::string directories = path;
    std::size_t start = 0;
    // The bound includes size() so the last entry is handled like the others: "/usr/bin:/bin" has
    // 13 characters, the second entry ends at 13, and start then becomes 14 and ends the loop.
    while (start <= directories.size()) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const fs::path candidate = fs::path(directories.substr(start, end - start)) / name;
        // An empty entry, as in "::" or a trailing colon, is passed over and not taken as the
        // working directory.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

SaveAsDialog::~SaveAsDialog() {
    close();
}

bool SaveAsDialog::start(const fs::path& initial) {
    close();
    std::vector<std::string> arguments;
    fs::path program = findProgram("zenity");
    if (!program.empty()) {
        arguments = {"zenity",
                     "--file-selection",
                     "--save",
                     "--confirm-overwrite",
                     "--filename=" + initial.string(),
                     "--file-filter=Wave audio (*.wav) | *.wav",
                     "--file-filter=All files (*.*) | *"};
    } else if (program = findProgram("kdialog"); !program.empty()) {
        arguments = {"kdialog", "--getsavefilename", initial.string(),
                     "*.wav|Wave audio (*.wav)\n*|All files (*.*)"};
    } else {
        return false;
    }
    // argv points into the strings of arguments, so arguments must stay unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2];
    // Close-on-exec keeps both pipe ends out of the dialog; the copy made by dup2 as descriptor 1
    // does not inherit the flag, so standard output stays connected.
    if (::pipe2(ends, O_CLOEXEC) != 0) return true;  // cannot start: polls as cancelled
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // posix_spawn returns its error number and does not set errno. The parent's write end is
    // closed by now in either case; while it was open, reading would never reach the end of the
    // pipe.
    if (spawned != 0) {
        ::close(ends[0]);
        return true;
    }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    child = pid;
    output = ends[0];
    printed.clear();
    return true;
}

// Reads until the end of the pipe or until a read fails. On the non-blocking pipe start() sets up,
// that means whatever is there now; after wait() or finish() has cleared the flag, it blocks until
// the writers are gone.
void SaveAsDialog::readOutput() {
    char buffer[4096];
    ssize_t got = 0;
    while (output >= 0 && (got = ::read(output, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;  // nothing more for now
        }
        // Text beyond the limit is still read but thrown away, so a dialog that prints a lot never
        // stalls on a full pipe. The test comes before the append, so printed can pass the limit
        // by less than one buffer.
        if (printed.size() < kMaxPrintedBytes)
            printed.append(buffer, static_cast<std::size_t>(got));
    }
}

SaveAsDialog::Outcome SaveAsDialog::poll(fs::path& chosen) {
    if (child <= 0) return Outcome::Cancelled;
    readOutput();
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == 0) return Outcome::Running;
    if (done < 0 && errno == EINTR) return Outcome::Running;
    // A waitpid failure other than EINTR is passed on as -1, which finish() takes as a cancel.
    return finish(done == child ? status : -1, chosen);
}

SaveAsDialog::Outcome SaveAsDialog::wait(fs::path& chosen) {
    if (child <= 0) return Outcome::Cancelled;
    // Reads to the end first: a dialog that prints much must not block on a full pipe.
    ::fcntl(output, F_SETFL, 0);
    readOutput();
    int status = 0;
    pid_t done = -1;
    while ((done = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return finish(done == child ? status : -1, chosen);
}

SaveAsDialog::Outcome SaveAsDialog::finish(int status, fs::path& chosen) {
    // What the dialog printed before it ended is all in the pipe now.
    if (output >= 0) {
        ::fcntl(output, F_SETFL, 0);
        readOutput();
        ::close(output);
    }
    output = -1;
    child = -1;
    // The members are reset before the first return below, so start() can be called again whatever
    // the outcome.
    std::string text = std::move(printed);
    printed.clear();
    // Both programs exit with a non-zero status when the user cancels; death by a signal counts as
    // a cancel too.
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return Outcome::Cancelled;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty()) return Outcome::Cancelled;
    chosen = text;
    // "take" becomes "take.wav", while "take.wav" or "take.aif" stays as it is.
    if (!chosen.has_extension()) chosen += ".wav";
    return Outcome::Chosen;
}

// Blocks until the terminated child has been reaped, so no zombie is left behind. With nothing
// open it only resets the members, which lets start() and the destructor call it unconditionally.
void SaveAsDialog::close() {
    if (child > 0) {
        ::kill(child, SIGTERM);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (output >= 0) ::close(output);
    child = -1;
    output = -1;
    printed.clear();
}

}  // namespace app
