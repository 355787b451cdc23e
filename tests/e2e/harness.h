// Runs the real program as a user would: a virtual X display, the program with SDL's disk audio
// driver writing the device output to a file, xdotool for keys, and a JACK server on its dummy
// driver for MIDI.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {

// A child process started with an argument vector (no shell), its output sent to a log file.
class Process {
public:
    Process() = default;
    // passedDescriptor, when given, is handed to the child as its descriptor 3.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& logPath, int passedDescriptor = -1);
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    void signal(int number) const;
    // The exit code, or −1 when the process had not ended after timeoutSeconds (it is killed).
    int wait(double timeoutSeconds);

private:
    pid_t pid = -1;
};

// Runs a command to its end and returns its exit code; its standard output goes to output.
int runCommand(const std::vector<std::string>& argv, std::string* output = nullptr);

// The environment of this process with the given NAME=value entries put in place.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides);

std::string makeTemporaryDirectory();

class VirtualDisplay {
public:
    // dotsPerInch, when given, is the physical density the display claims (its size in
    // millimetres follows from it).
    explicit VirtualDisplay(int width = 1600, int height = 900, int dotsPerInch = 0);
    ~VirtualDisplay();
    const std::string& name() const { return display; }
    bool ready() const { return isReady; }

private:
    std::string display;
    Process server;
    bool isReady = false;
};

// A window manager (openbox) on a display: it frames every window and tells the frames' sizes,
// with a home of its own for whatever it writes.
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    bool ready() const { return isReady; }

private:
    std::string home;
    Process manager;
    bool isReady = false;
};

class JackServer {
public:
    explicit JackServer(const std::string& name);
    ~JackServer();
    bool ready() const { return isReady; }

private:
    Process server;
    bool isReady = false;
};

// Whether the program finds the user's patch folder already there (an empty one, so it starts
// with its default sound) or starts for the first time (and fills it with the factory bank).
enum class UserFolders { Returning, FirstStart };

// The program running on a display, its device output captured to a file.
class AppRun {
public:
    AppRun(const std::string& display, const std::vector<std::string>& extraEnvironment = {},
           UserFolders folders = UserFolders::Returning,
           const std::vector<std::string>& arguments = {});
    ~AppRun();

    const std::string& directory() const { return tempDirectory; }
    // The window's id, once a window with the program's title exists; empty after the timeout.
    std::string waitForWindow(double timeoutSeconds);
    // The message box a failed start shows without a terminal, once it is up; empty after the
    // timeout.
    std::string waitForMessageBox(double timeoutSeconds);
    // Closes that box as a person does: focused, Return pressed.
    static bool closeMessageBox(const std::string& box);
    bool focus(const std::string& windowId);
    long framesWritten() const;
    bool waitForFrames(long frames, double timeoutSeconds);
    void signal(int number) { app.signal(number); }
    pid_t processId() const { return app.id(); }
    int wait(double timeoutSeconds) { return app.wait(timeoutSeconds); }
    std::vector<float> leftChannel() const;
    std::string log() const;

private:
    std::string display;
    std::string tempDirectory;
    std::string audioPath;
    std::string logPath;
    Process app;
};

void sleepSeconds(double seconds);
// Polls the condition every 50 ms until it holds (true) or the time is up (false).
bool eventually(const std::function<bool()>& condition, double timeoutSeconds);

// Waits for the program's window, focuses it and waits until its audio runs; the window's id,
// or an empty string when no window came.
std::string startAndFocus(AppRun& app);
// Presses each key in turn, as a person would, a little apart; false when xdotool failed.
bool pressKeys(std::initializer_list<std::string> names);
// Holds a key down for that long; false when xdotool failed.
bool holdKey(const std::string& name, double seconds);

std::string fileText(const std::string& path);
// The first file of that name below root, or an empty string.
std::string findFile(const std::string& root, const std::string& name);
// A 24-bit stereo WAV's left channel and its sample rate; empty when it is no such file.
std::vector<float> waveLeft(const std::string& path, unsigned& rate);

// The frequency between lo and hi (in steps of 0.25 Hz) where a windowed DFT of the signal
// segment peaks.
double peakFrequency(const std::vector<float>& signal, long from, long count, double lo, double hi,
                     double rate);
double rms(const std::vector<float>& signal, long from, long count);
// How much of a signal's energy lies in its fast changes: higher for a brighter sound.
double brightness(const std::vector<float>& signal, long from, long count);

}  // namespace e2e

namespace e2e {

// The pixels of a window as RGBA rows, read from the X server.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    bool at(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b) const;
};

bool captureWindow(const std::string& display, const std::string& windowId, Screenshot& shot);
bool savePng(const Screenshot& shot, const std::string& path);

}  // namespace e2e
