// A small CLAP host for the plugin's tests: it loads the built kelo-va.clap with dlopen, reaches
// the factory through clap_entry, makes, initialises and activates an instance, and runs it in
// blocks of any size with note, MIDI, parameter and transport events at given frames (counted
// from the first block), keeping what it played and what the plugin reported. It saves and loads
// state through streams that may hand over few bytes a call.
#pragma once

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace claptest {

// The shared object and its entry, loaded once per test program.
class ClapLibrary {
public:
    ClapLibrary();
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    const clap_plugin_entry_t* entry() const { return pluginEntry; }
    const clap_plugin_factory_t* factory() const { return pluginFactory; }

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* pluginEntry = nullptr;
    const clap_plugin_factory_t* pluginFactory = nullptr;
};

ClapLibrary& library();

// The song's transport as a CLAP host reports it.
struct Transport {
    bool playing = true;
    std::optional<double> tempo = {};
    std::optional<double> beats = {};      // song position in beats
    std::optional<std::int32_t> bar = {};  // with beats: the bar it is in, from 0
    std::optional<double> barStart = {};   // with beats: where that bar starts, in beats
    std::optional<int> beatsPerBar = {};
    std::optional<int> beatUnit = {};
};

// What the plugin pushed on its output event list.
struct Report {
    clap_id id;
    double value;
};

// A parameter event the plugin pushed on its output list: a value, or a gesture's begin or end.
struct OutputEvent {
    std::uint16_t type;  // CLAP_EVENT_PARAM_VALUE, _GESTURE_BEGIN or _GESTURE_END
    clap_id id;
    double value;  // for a value
};

// A timer the plugin registered with the host's timer support.
struct Timer {
    clap_id id;
    std::uint32_t periodMs;
};

// One plugin instance, activated at the given rate.
class Instance {
public:
    static constexpr std::uint32_t kMaxBlock = 8192;

    explicit Instance(double sampleRate, bool activate = true);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const clap_plugin_t* plugin() const { return clapPlugin; }
    bool activated() const { return active; }
    bool activate(double sampleRate);
    template <typename T>
    const T* extension(const char* id) const {
        return static_cast<const T*>(clapPlugin->get_extension(clapPlugin, id));
    }
    const clap_plugin_params_t* params() const {
        return extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    }
    const clap_plugin_state_t* state() const {
        return extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    }
    const clap_plugin_gui_t* gui() const { return extension<clap_plugin_gui_t>(CLAP_EXT_GUI); }

    // Events wait at absolute frames until their block runs. Velocity as CLAP gives it, 0..1.
    void noteOn(std::uint64_t frame, int key, double velocity = 100.0 / 127.0);
    void noteOff(std::uint64_t frame, int key);
    void midi(std::uint64_t frame, std::uint8_t status, std::uint8_t first, std::uint8_t second);
    void parameter(std::uint64_t frame, clap_id id, double value);
    void transport(std::uint64_t frame, const Transport& transport);
    // Any event, as raw bytes (its header first); for hostile events.
    void raw(std::uint64_t frame, std::vector<std::uint8_t> bytes);
    // The transport handed to every process call from now on (clap_process.transport); none
    // before this is called.
    void blockTransport(const Transport& transport);

    // Runs one block; its output is appended to left and right. Returns process's status.
    clap_process_status run(std::uint32_t frames);
    // The parameters' flush with the waiting parameter events, as a host does outside process;
    // what the plugin pushes goes where process's output goes.
    void flush();
    void play(std::uint64_t frames, std::uint32_t blockSize = 256);
    // Counted allocations inside process so far (tests/allocation_counter.h).
    std::size_t allocationsInProcess() const { return processAllocations; }

    // The parameter's value by its name, through the params extension; NaN for no such name.
    double value(const std::string& name) const;
    clap_id idOf(const std::string& name) const;
    // Sets a parameter by name at a frame.
    void set(std::uint64_t frame, const std::string& name, double value) {
        parameter(frame, idOf(name), value);
    }

    // State through the extension; the load's stream hands over at most `chunk` bytes a call.
    std::string saveState() const;
    bool loadState(const std::string& text, std::uint64_t chunk = 4096);

    std::vector<float> left;
    std::vector<float> right;
    std::vector<Report> reports;
    // The host's params extension: how often the plugin asked for a rescan, and with which flags.
    int rescans = 0;
    std::uint32_t rescanFlags = 0;
    int flushRequests = 0;  // request_flush and request_process calls
    const clap_host_params_t* hostParamsExtension() const { return &hostParams; }
    // Every parameter value and gesture the plugin pushed, in order (values also in reports).
    std::vector<OutputEvent> outputs;

    // The host's state extension: how often the plugin marked the project as changed.
    int dirtyMarks = 0;
    const clap_host_state_t* hostStateExtension() const { return &hostState; }
    // Whether the plugin asked for a call on the main thread (request_callback) not yet given.
    bool callbackRequested = false;

    // The host's timer support, offered while this is true; the plugin's timers, and a tick of
    // each (clap.timer-support's on_timer), as a host's main loop gives them, after the main
    // thread's call the plugin asked for.
    bool offerTimers = true;
    std::vector<Timer> timers;
    void tickTimers();
    const clap_host_timer_support_t* hostTimersExtension() const { return &hostTimers; }
    // The host's gui extension: the sizes the plugin asked for.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    const clap_host_gui_t* hostGuiExtension() const { return &hostGui; }

private:
    struct Pending {
        std::uint64_t frame;
        std::vector<std::uint8_t> bytes;
    };
    void push(std::uint64_t frame, const void* event, std::size_t size);

    clap_host_t host;
    clap_host_params_t hostParams;
    clap_host_timer_support_t hostTimers;
    clap_host_gui_t hostGui;
    clap_host_state_t hostState;
    const clap_plugin_t* clapPlugin = nullptr;
    bool active = false;
    std::vector<Pending> pending;
    std::optional<clap_event_transport_t> everyBlock;
    std::vector<float> outLeft;
    std::vector<float> outRight;
    std::uint64_t played = 0;
    std::size_t processAllocations = 0;
};

clap_event_transport_t transportEvent(const Transport& transport);

}  // namespace claptest
