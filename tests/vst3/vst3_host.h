// A small VST3 host for the plugin's tests: it loads the built bundle's shared object with
// dlopen, reaches the factory through GetPluginFactory, makes a component, initialises it with a
// host context of its own, asks it for the processor and the controller, sets it up, activates it
// and runs it in blocks of any size with notes and parameter points at given frames (counted from
// the first block) and a process context per block. It saves and loads state through streams
// that may hand over few bytes a call.
#pragma once

#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>
#include <travesty/host.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vst3test {

// The shared object and its factory, loaded once per test program.
class Vst3Library {
public:
    Vst3Library();
    ~Vst3Library();
    Vst3Library(const Vst3Library&) = delete;
    Vst3Library& operator=(const Vst3Library&) = delete;

    v3_plugin_factory** factory() const { return pluginFactory; }
    const v3_plugin_factory_cpp& table() const {
        return **reinterpret_cast<v3_plugin_factory_cpp**>(pluginFactory);
    }
    void* symbol(const char* name) const;

private:
    void* handle = nullptr;
    v3_plugin_factory** pluginFactory = nullptr;
};

Vst3Library& library();

// The class id of the library's one class.
void classId(v3_tuid id);

// Calls through an interface pointer: its object's table.
template <typename Table, typename Object>
const Table& tableOf(Object** object) {
    return **reinterpret_cast<Table**>(object);
}

// A parameter point a host sends in a queue: normalised.
struct Point {
    std::uint64_t frame;
    v3_param_id id;
    double value;
};

// One plugin instance, set up at the given rate and processing.
class Instance {
public:
    static constexpr std::int32_t kMaxBlock = 8192;

    explicit Instance(double sampleRate);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    v3_component** component() const { return componentObject; }
    v3_audio_processor** processor() const { return processorObject; }
    v3_edit_controller** controller() const { return controllerObject; }
    const v3_component_cpp& componentTable() const {
        return tableOf<v3_component_cpp>(component());
    }
    const v3_audio_processor_cpp& processorTable() const {
        return tableOf<v3_audio_processor_cpp>(processor());
    }
    const v3_edit_controller_cpp& controllerTable() const {
        return tableOf<v3_edit_controller_cpp>(controller());
    }

    // Events wait at absolute frames until their block runs. Velocity as VST3 gives it, 0..1.
    void noteOn(std::uint64_t frame, int key, float velocity = 100.0f / 127.0f);
    void noteOff(std::uint64_t frame, int key);
    // Any event; its sample offset is set from the frame.
    void event(std::uint64_t frame, const v3_event& event);
    // A normalised value at a frame.
    void parameter(std::uint64_t frame, v3_param_id id, double normalised);
    // A plain value by the parameter's name, normalised through the controller.
    void set(std::uint64_t frame, const std::string& name, double plain);
    // The process context of the block starting at a frame; none when it gives nothing.
    std::function<std::optional<v3_process_context>(std::uint64_t)> contextAt;

    // Runs one block; its output is appended to left and right. Returns process's result.
    v3_result run(std::int32_t frames);
    void play(std::uint64_t frames, std::int32_t blockSize = 256);
    // Counted allocations inside process so far (tests/allocation_counter.h).
    std::size_t allocationsInProcess() const { return processAllocations; }

    // The parameter's id by its name; 0xFFFFFFFF for no such name.
    v3_param_id idOf(const std::string& name) const;
    // The controller's value of the parameter, as a plain one.
    double value(const std::string& name) const;

    // The component's state; its load's stream hands over at most `chunk` bytes a call.
    std::string saveState() const;
    v3_result loadState(const std::string& text, std::int32_t chunk = 4096);
    v3_result loadControllerState(const std::string& text, std::int32_t chunk = 4096);

    std::vector<float> left;
    std::vector<float> right;

private:
    struct Pending {
        std::uint64_t frame;
        v3_event event;
    };

    v3_component** componentObject = nullptr;
    v3_audio_processor** processorObject = nullptr;
    v3_edit_controller** controllerObject = nullptr;
    std::vector<Pending> pending;
    std::vector<Point> points;
    std::vector<float> outLeft;
    std::vector<float> outRight;
    std::uint64_t played = 0;
    std::size_t processAllocations = 0;
};

// The context of a host rolling (or standing) at a tempo in 4/4 at an absolute frame from the
// song's start, with every field valid.
v3_process_context songContext(double sampleRate, std::uint64_t frame, double tempo,
                               bool playing = true);

}  // namespace vst3test
