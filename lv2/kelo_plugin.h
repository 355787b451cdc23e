// One instance of the plugin: the engine, the ports, controller touches, the host's transport, the
// report of the parameters to the host and the performance kept for saving. `run` renders between
// the events of its block so that notes, controllers and transport changes land on their frames; it
// never allocates, locks, logs or does I/O. Saving and restoring go through the patch file's text
// (plugin_state.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <lv2/urid/urid.h>

#include "audio/virtual_analog_synth.h"
#include "formats/patch_file.h"
#include "lv2/control_ports.h"
#include "lv2/host_transport.h"
#include "lv2/parameter_report.h"
#include "plugin/controller_touches.h"
#include "plugin/parameter_snapshot.h"

namespace plugin {

class KeloPlugin {
public:
    // The engine renders at any rate from its minimum up; hosts run 22.05 to 192 kHz.
    static bool supportsRate(double sampleRate);

    // eventCapacity: the bytes of the event port's buffer, as the host announced them or as the
    // plugin's description requires at least.
    KeloPlugin(double sampleRate, LV2_URID_Map* map, std::uint32_t eventCapacity);

    // The state's one property and its type, mapped when the instance was made.
    struct StateKeys {
        LV2_URID patch;
        LV2_URID string;
    };
    const StateKeys stateKeys;

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void run(std::uint32_t frames);

    // The whole performance as patch text: the sequence, its locks and motion, the length, the
    // name and the performance's own tempo as last restored, and the parameters as the
    // performance's own settings as `run` last left them (host controls and MIDI controllers
    // change those; locks and motion only move what plays). Safe while `run` plays on another
    // thread.
    std::string savePerformance() const;
    // Loads a saved performance through the patch reader's checked load. A text that is not a
    // whole saved performance changes nothing and gives false. Never while `run` plays.
    bool restorePerformance(std::string_view text);

private:
    static constexpr std::uint32_t kChunkFrames = 256;

    void renderUntil(std::uint32_t from, std::uint32_t to);
    std::uint32_t steerSequencer(std::uint32_t wanted);

    std::unique_ptr<audio::VirtualAnalogSynth> synth;
    // The performance as last restored (or new); only its parameters change while playing.
    std::unique_ptr<formats::PatchContents> performance;
    std::unique_ptr<formats::PatchContents> staged;  // a restore parses into this first
    float ownTempo;
    ParameterSnapshot snapshot;
    ControlPorts controls;
    ControllerTouches touches;
    HostTransport transport;
    ParameterReport report;
    LV2_URID midiEvent;
    LV2_URID sequenceType;
    std::uint32_t eventCapacity;
    const void* events = nullptr;
    float* left = nullptr;
    float* right = nullptr;
    float interleaved[2 * kChunkFrames] = {};
};

}  // namespace plugin
