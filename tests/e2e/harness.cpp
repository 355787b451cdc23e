/*
 * Starts the programs a test needs as child processes, drives them with xdotool and measures the
 * sound they leave behind. A display or JACK server puts its name into this process's own
 * environment as it comes up, because runCommand hands that environment to xdotool and jack_lsp,
 * and environmentWith copies it for the longer-lived children. The program under test then writes
 * raw audio and a log into a temporary directory, and the AppRun methods follow it by polling the
 * audio file's size and reading both files. The signal functions near the end work on plain sample
 * vectors and need no running process.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The pointers lead into the strings' own buffers, so the vector passed in must outlive the result
// and stay unchanged. The closing null is how exec and posix_spawn find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Keeps a segment inside the signal: a program that played less than a test expected gives a
// failed expectation, not a read past the end.
void clampSegment(const std::vector<float>& signal, long& from, long& count) {
    const long size = static_cast<long>(signal.size());
    // The start is clamped first because the room left for count depends on it. With 100 samples,
    // from 90 and count 20 become 90 and 10; from 150 becomes 100 with count 0.
    from = std::clamp(from, 0L, size);
    count = std::clamp(count, 0L, size - from);
}

}  // namespace

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool eventually(const std::function<bool()>& condition, double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // The condition is tested before the clock, so it runs at least once even with a timeout of
    // zero. A slow condition can overrun the limit, since time is checked only between calls.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        sleepSeconds(0.05);
    }
    return true;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Names are compared whole, up to the equals sign, so an override of HOME leaves a
        // variable such as HOMEPAGE alone. The inherited entry is dropped rather than followed by
        // the new one, because a child that sees a name twice may well read the first.
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& override : overrides) {
            if (override.substr(0, override.find('=')) == name) replaced = true;
        }
        if (!replaced) result.push_back(text);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& logPath, int passedDescriptor) {
    // Everything that allocates memory happens before the fork: another thread could hold the
    // heap's lock at that moment, and the child would then wait for it forever. The copies are
    // needed because exec takes writable strings.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment;
    auto argPointers = pointers(args);
    auto envPointers = pointers(env);
    const pid_t parent = ::getpid();
    pid = ::fork();
    // The parent leaves here with the child's id, or with -1 when the fork failed. A program that
    // cannot be executed still counts as started; it shows up later as exit code 127 from wait.
    if (pid != 0) {
        if (pid < 0) pid = -1;
        return;
    }
    // The child: only calls that are safe between fork and exec. It dies with the test, so a
    // test that crashes leaves no display server or program behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the prctl call took effect would send no death signal any more.
    // The child then already has a different parent, which this comparison notices.
    if (::getppid() != parent) ::_exit(127);
    // Close-on-exec applies to these two descriptors only; the copies dup2 makes at 0, 1 and 2 do
    // not inherit the flag and stay open in the new program.
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log < 0 || input < 0) ::_exit(127);
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::dup2(input, 0);
    if (passedDescriptor == 3) {
        ::fcntl(3, F_SETFD, 0);  // dup2 onto itself would leave it closing at exec
    } else if (passedDescriptor >= 0) {
        ::dup2(passedDescriptor, 3);
    }
    ::execvpe(argPointers[0], argPointers.data(), envPointers.data());
    ::_exit(127);
}

// The source gives up its id, so just one object kills and reaps the child.
Process::Process(Process&& other) noexcept : pid(other.pid) {
    other.pid = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The child held so far is ended and reaped before its id is overwritten; otherwise it
        // would run on with no object left to stop it.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = other.pid;
        other.pid = -1;
    }
    return *this;
}

Process::~Process() {
    // This is the abrupt end. Owners that want an orderly one send SIGTERM and call wait first,
    // after which the id is -1 and nothing is left to do here.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

void Process::signal(int number) const {
    // The guard matters because kill treats 0 and -1 as the caller's process group and as every
    // process it may signal.
    if (pid > 0) ::kill(pid, number);
}

int Process::wait(double timeoutSeconds) {
    if (pid <= 0) return -1;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Once reaped, the number may be given to an unrelated process. Forgetting it keeps
            // signal and the destructor from hitting that one.
            pid = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // This follows the shell's convention: a child ended by SIGTERM (15) gives 143, so it
            // cannot be mistaken for one that exited with 0.
            return 128 + WTERMSIG(status);
        }
        sleepSeconds(0.02);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
}

int runCommand(const std::vector<std::string>& argv, std::string* output) {
    std::vector<std::string> args = argv;
    auto argPointers = pointers(args);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and its error output is discarded,
    // so only the former reaches the caller.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // End of file comes only when nobody holds the write end, which is why this process closed its
    // own copy first. Reading before waitpid matters too: a command that writes more than the pipe
    // can hold would otherwise block and never end.
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    ::close(pipeEnds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output != nullptr) *output = text;
    // A command ended by a signal gives -1, the same as one that could not be started, unlike
    // Process::wait with its 128 and up.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string makeTemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelo-e2e-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern itself holds the finished
    // path afterwards. An empty string reports failure.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

VirtualDisplay::VirtualDisplay(int width, int height, int dotsPerInch) {
    // Xvfb picks a free display number itself and writes it to descriptor 3: tests that start
    // displays at the same moment never race for one number. Without -noreset the server resets
    // each time its last client leaves (xdotool's, the readiness check's) and refuses whoever
    // connects during the reset: the program would start without a display.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    std::vector<std::string> argv = {"Xvfb",
                                     "-displayfd",
                                     "3",
                                     "-noreset",
                                     "-screen",
                                     "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten",
                                     "tcp"};
    if (dotsPerInch > 0) argv.insert(argv.end(), {"-dpi", std::to_string(dotsPerInch)});
    // The write end reaches the server as descriptor 3. This process closes its own copy right
    // after, so that a server that dies early shows as a hang-up on the read end instead of
    // silence until the deadline.
    server = Process(argv, environmentWith({}), "/dev/null", pipeEnds[1]);
    ::close(pipeEnds[1]);
    std::string digits;
    pollfd reader{pipeEnds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && ::poll(&reader, 1, 200) >= 0) {
        // Each poll lasts at most 200 ms so that the 20 second deadline is checked regularly. The
        // number may arrive in pieces, so reads are gathered until the newline that completes it.
        if ((reader.revents & (POLLIN | POLLHUP)) == 0) continue;
        char buffer[16];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        // End of file before a newline means the server has closed its end, so no more digits can
        // come.
        if (got <= 0) break;
        digits.append(buffer, got);
        if (digits.find('\n') != std::string::npos) break;
    }
    ::close(pipeEnds[0]);
    // Drops the newline: "12\n" becomes "12" and the display ":12".
    while (!digits.empty() && !std::isdigit(static_cast<unsigned char>(digits.back())))
        digits.pop_back();
    if (digits.empty()) return;
    display = ":" + digits;
    // Ready once it answers a client, as the program and xdotool will be.
    for (int tries = 0; tries < 100 && !isReady; ++tries) {
        if (Display* connection = XOpenDisplay(display.c_str())) {
            XCloseDisplay(connection);
            isReady = true;
        } else {
            sleepSeconds(0.05);
        }
    }
    // xdotool, run from this process, finds the display the same way the program does.
    ::setenv("DISPLAY", display.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
    // The server gets five seconds to shut down in order before wait kills it. Both calls do
    // nothing when it never started.
    server.signal(SIGTERM);
    server.wait(5.0);
}

// The home directory has to exist before the manager starts, as its log file and its settings
// paths lie inside.
WindowManager::WindowManager(const std::string& display) : home(makeTemporaryDirectory()) {
    manager =
        Process({"openbox"},
                environmentWith(
                    {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                     "XDG_CACHE_HOME=" + home + "/cache", "XDG_DATA_HOME=" + home + "/data"}),
                home + "/openbox.log");
    // Running once it names itself on the root window, as the program asks.
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return;
    isReady = eventually(
        [&] {
            const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // Asking for a property that does not exist also returns Success, only with no items.
            // The item count is therefore what tells that the manager has set it.
            const bool found = XGetWindowProperty(connection, DefaultRootWindow(connection), check,
                                                  0, 1, False, AnyPropertyType, &type, &format,
                                                  &items, &after, &data) == Success &&
                               items == 1;
            if (data != nullptr) XFree(data);
            return found;
        },
        20.0);
    XCloseDisplay(connection);
}

WindowManager::~WindowManager() {
    // The manager must have ended before its home is removed, or it could still write there during
    // the deletion.
    manager.signal(SIGTERM);
    manager.wait(5.0);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

JackServer::JackServer(const std::string& name) {
    const auto environment =
        environmentWith({"JACK_NO_AUDIO_RESERVATION=1", "JACK_DEFAULT_SERVER=" + name});
    // The dummy driver needs no sound card. At 48000 Hz a period of 256 frames makes a cycle of
    // about 5.3 ms; startAndFocus counts on the same rate when it turns seconds into frames.
    server =
        Process({"jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"},
                environment, "/dev/null");
    for (int tries = 0; tries < 100 && !isReady; ++tries) {
        sleepSeconds(0.05);
        // This process talks to the server too (as a MIDI sender), so the name goes into its
        // own environment.
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        // jack_lsp is a client itself, so its success shows that the server accepts connections
        // and not merely that its process exists.
        isReady = runCommand({"jack_lsp"}) == 0;
    }
}

JackServer::~JackServer() {
    server.signal(SIGTERM);
    server.wait(5.0);
}

// The audio and log paths are built from tempDirectory, which works because the class declares
// that member before them; members are initialized in declaration order.
AppRun::AppRun(const std::string& display, const std::vector<std::string>& extraEnvironment,
               UserFolders folders, const std::vector<std::string>& arguments)
    : display(display),
      tempDirectory(makeTemporaryDirectory()),
      audioPath(tempDirectory + "/output.raw"),
      logPath(tempDirectory + "/program.log") {
    std::vector<std::string> overrides = {
        "DISPLAY=" + display,
        "SDL_AUDIODRIVER=disk",
        "SDL_DISKAUDIOFILE=" + audioPath,
        "HOME=" + tempDirectory,
        "XDG_DATA_HOME=" + tempDirectory + "/data",
        "XDG_CONFIG_HOME=" + tempDirectory + "/config",
        // Leak reports from the platform libraries would change the exit code of a sanitizer
        // build; the unit tests check the program's own memory.
        "ASAN_OPTIONS=detect_leaks=0",
    };
    for (const std::string& extra : extraEnvironment) {
        // The name keeps its equals sign, so the prefix test matches that variable alone. An entry
        // from the test thus replaces the default above: "SDL_AUDIODRIVER=" removes
        // "SDL_AUDIODRIVER=disk" and takes its place.
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(overrides,
                      [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        overrides.push_back(extra);
    }
    // The folder is made after the test's entries are merged, so it lands under the data directory
    // the program will really get, and before the program starts and looks for it. The 14 skipped
    // characters are the length of "XDG_DATA_HOME=".
    if (folders == UserFolders::Returning) {
        for (const std::string& entry : overrides) {
            if (entry.rfind("XDG_DATA_HOME=", 0) != 0) continue;
            std::error_code ignored;
            std::filesystem::create_directories(
                std::filesystem::path(entry.substr(14)) / "Kelo" / "Kelo VA" / "Patches", ignored);
        }
    }
    std::vector<std::string> argv = {KELO_VA_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    app = Process(argv, environmentWith(overrides), logPath);
}

AppRun::~AppRun() {
    // No orderly end is tried here. A test that cares about the exit code signals and waits
    // beforehand, and these calls then find no process. The directory goes last, when nothing
    // writes into it any more.
    app.signal(SIGKILL);
    app.wait(5.0);
    std::error_code ignored;
    std::filesystem::remove_all(tempDirectory, ignored);
}

std::string AppRun::waitForWindow(double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string output;
        // The name is a regular expression: the anchors and escaped dots admit this exact title
        // only, which keeps the message box of a failed start from matching. The title carries the
        // version number, so the two must change together.
        if (runCommand({"xdotool", "search", "--onlyvisible", "--name", "^Kelo VA 0\\.4\\.1$"},
                       &output) == 0) {
            std::istringstream lines(output);
            std::string id;
            if (std::getline(lines, id) && !id.empty()) return id;
        }
        sleepSeconds(0.1);
    }
    return {};
}

namespace {

// SDL's message box names itself in UTF-8 only, which xdotool's search does not read: the
// top-level windows' _NET_WM_NAME, read here.
std::string viewableWindowNamed(const std::string& display, const std::string& name) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return {};
    std::string found;
    const Atom property = XInternAtom(connection, "_NET_WM_NAME", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
        // Only direct children of the root are looked at, which is where an application's windows
        // sit while no window manager puts them into frames.
        for (unsigned i = 0; i < count && found.empty(); ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(connection, children[i], &attributes) ||
                attributes.map_state != IsViewable) {
                continue;
            }
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // The length of 256 counts 32-bit units, so up to 1024 bytes are read. Format 8 means
            // byte data, for which items is the length in bytes; the comparison relies on that.
            if (XGetWindowProperty(connection, children[i], property, 0, 256, False,
                                   AnyPropertyType, &type, &format, &items, &after,
                                   &data) == Success &&
                data != nullptr && format == 8 &&
                std::string(reinterpret_cast<char*>(data), items) == name) {
                // xdotool takes window ids in decimal, so the result can go straight to
                // closeMessageBox.
                found = std::to_string(children[i]);
            }
            if (data != nullptr) XFree(data);
        }
        if (children != nullptr) XFree(children);
    }
    XCloseDisplay(connection);
    return found;
}

}  // namespace

std::string AppRun::waitForMessageBox(double timeoutSeconds) {
    std::string box;
    // The result can be ignored: after a timeout box is still empty, which is what the caller
    // checks.
    eventually(
        [&] {
            box = viewableWindowNamed(display, "Kelo VA could not start");
            return !box.empty();
        },
        timeoutSeconds);
    return box;
}

bool AppRun::closeMessageBox(const std::string& box) {
    // The key is sent to whatever window has the focus, so Return is pressed only after the box
    // has it.
    return runCommand({"xdotool", "windowfocus", "--sync", box}) == 0 &&
           runCommand({"xdotool", "key", "Return"}) == 0;
}

bool AppRun::focus(const std::string& windowId) {
    return runCommand({"xdotool", "windowfocus", "--sync", windowId}) == 0;
}

long AppRun::framesWritten() const {
    struct stat info;
    if (::stat(audioPath.c_str(), &info) != 0) return 0;
    // A frame is two 32-bit floats, 8 bytes, so 384000 bytes are 48000 frames. A partly written
    // frame is rounded away, and a missing file counts as no frames, so this can be polled before
    // the audio has started.
    return static_cast<long>(info.st_size / 8);
}

bool AppRun::waitForFrames(long frames, double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (framesWritten() < frames) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        sleepSeconds(0.01);
    }
    return true;
}

std::vector<float> AppRun::leftChannel() const {
    std::ifstream file(audioPath, std::ios::binary);
    std::vector<float> left;
    float frame[2];
    // A last frame that is only partly written makes the read fail and is left out, in line with
    // framesWritten.
    while (file.read(reinterpret_cast<char*>(frame), sizeof frame))
        left.push_back(frame[0]);
    return left;
}

std::string AppRun::log() const {
    std::ifstream file(logPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

double peakFrequency(const std::vector<float>& signal, long from, long count, double lo, double hi,
                     double rate) {
    clampSegment(signal, from, count);
    double best = lo;
    double bestPower = -1.0;
    // Each step sums over the whole segment, so the time grows with the range as well as the
    // length: 200 to 330 Hz takes 521 passes. The step of 0.25 is exact in binary, so hz gathers
    // no rounding error.
    for (double hz = lo; hz <= hi; hz += 0.25) {
        double re = 0.0;
        double im = 0.0;
        for (long i = 0; i < count; ++i) {
            // The Hann window fades the segment in and out. Its cut edges would otherwise spread a
            // strong tone's energy over neighbouring frequencies and blur the peak.
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(count));
            const double phase = 2.0 * kPi * hz * double(i) / rate;
            re += w * signal[from + i] * std::cos(phase);
            im += w * signal[from + i] * std::sin(phase);
        }
        const double power = re * re + im * im;
        // A tie keeps the lower frequency. As the first power always beats -1, a silent or empty
        // segment returns lo, so a result equal to lo need not mean a tone there.
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

double rms(const std::vector<float>& signal, long from, long count) {
    clampSegment(signal, from, count);
    double sum = 0.0;
    for (long i = from; i < from + count; ++i)
        sum += double(signal[i]) * signal[i];
    // An empty segment counts as silence, which also avoids dividing by zero.
    return count > 0 ? std::sqrt(sum / double(count)) : 0.0;
}

double brightness(const std::vector<float>& signal, long from, long count) {
    clampSegment(signal, from, count);
    double all = 0.0;
    double changes = 0.0;
    // Starts at the second sample because each change needs the one before it, so a segment of one
    // sample gives 0. Dividing by the energy makes the result independent of loudness: 1, -1, 1,
    // -1 has changes of 12 over an energy of 3 and gives 2, while a constant signal gives 0.
    for (long i = from + 1; i < from + count; ++i) {
        all += double(signal[i]) * signal[i];
        const double change = double(signal[i]) - signal[i - 1];
        changes += change * change;
    }
    return all > 0.0 ? std::sqrt(changes / all) : 0.0;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string findFile(const std::string& root, const std::string& name) {
    std::error_code error;
    // An unreadable or missing root sets the error and ends the search with an empty result. The
    // order of entries is unspecified, so the name should occur once below root.
    for (std::filesystem::recursive_directory_iterator entry(root, error), end;
         !error && entry != end; entry.increment(error)) {
        if (entry->path().filename() == name) return entry->path().string();
    }
    return {};
}

std::vector<float> waveLeft(const std::string& path, unsigned& rate) {
    const std::string bytes = fileText(path);
    std::vector<float> left;
    // The samples are expected right after a 44-byte header. On this early return rate keeps the
    // caller's value.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return left;
    // The rate is stored with its low byte first: 48000 is the bytes 0x80, 0xBB, 0x00, that is 128
    // + 187 * 256. Three bytes reach up to 16777215 Hz.
    rate = std::uint8_t(bytes[24]) | std::uint8_t(bytes[25]) << 8 | std::uint8_t(bytes[26]) << 16;
    // A frame is two samples of three bytes. Only the first is decoded, and an incomplete last
    // frame is skipped.
    for (std::size_t at = 44; at + 6 <= bytes.size(); at += 6) {
        std::int32_t code = std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 |
                            std::uint8_t(bytes[at + 2]) << 16;
        // Extends the sign of the 24-bit value: 0xFFFFFF is 16777215 and becomes -1.
        if (code & 0x800000) code -= 0x1000000;
        left.push_back(float(code) / 8388607.0f);
    }
    return left;
}

std::string startAndFocus(AppRun& app) {
    const std::string window = app.waitForWindow(20.0);
    if (window.empty()) return window;
    // The return value tells only whether a window came; the focus and the wait for about 14400
    // frames do not change it. That wait reads the captured file, so it needs SDL's disk driver.
    app.focus(window);
    app.waitForFrames(long(0.3 * 48000), 10.0);  // the audio device is running
    return window;
}

bool pressKeys(std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
        // Keys go to the focused window, so the program must have the focus beforehand. The first
        // failure ends the sequence and the remaining keys are not sent.
        if (runCommand({"xdotool", "key", "--delay", "60", name}) != 0) return false;
        sleepSeconds(0.08);
    }
    return true;
}

bool holdKey(const std::string& name, double seconds) {
    // The key stays down a little longer than asked, by the time xdotool takes to start again for
    // the release.
    if (runCommand({"xdotool", "keydown", name}) != 0) return false;
    sleepSeconds(seconds);
    return runCommand({"xdotool", "keyup", name}) == 0;
}

}  // namespace e2e
