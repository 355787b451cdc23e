// The state as a host's stream: the sealed performance text with the plugin's settings out; in,
// read whole (plugin/state_stream.h) and parsed before anything changes. The controller reads its
// parameter values from the same text.
#include <travesty/bstream.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "formats/patch_file.h"
#include "plugin/host_settings.h"
#include "plugin/saved_performance.h"
#include "plugin/slot_service.h"
#include "plugin/state_keeping.h"
#include "plugin/state_stream.h"
#include "vst3/vst3_calls.h"
#include "vst3/vst3_instrument.h"

namespace vst3 {

namespace {

// Saving gathers the performance and the settings from the core, seals them as one text and writes
// that to the host's stream. Loading has two halves: the text is read and staged while the engine
// may still be playing, then adopted while the engine is held. The controller reads the same text
// on its own and fills only its own values, so it never takes the engine. The two stream helpers
// adapt the host's read and write calls to the byte callbacks that the saved-state functions
// expect.
constexpr std::int32_t kMostPerCall = std::numeric_limits<std::int32_t>::max();

bool writeAll(v3_bstream** stream, const std::string& text) {
    const v3_bstream* methods = methodsOf(stream);
    if (methods == nullptr || methods->write == nullptr) return false;
    return plugin::writeSavedState(
        [stream, methods](const char* bytes, std::uint64_t size) -> std::int64_t {
            const auto asked =
                static_cast<std::int32_t>(std::min<std::uint64_t>(size, kMostPerCall));
            std::int32_t written = 0;
            if (methods->write(stream, const_cast<char*>(bytes), asked, &written) != V3_OK)
                return -1;
            return written;
        },
        text);
}

bool readAll(v3_bstream** stream, std::string& text) {
    const v3_bstream* methods = methodsOf(stream);
    if (methods == nullptr || methods->read == nullptr) return false;
    return plugin::readSavedState(
        [stream, methods](char* buffer, std::int64_t size) -> std::int64_t {
            std::int32_t got = 0;
            const v3_result result =
                methods->read(stream, buffer, static_cast<std::int32_t>(size), &got);
            // A stream at its end answers with no bytes, and may say so as a failure.
            if (got == 0) return 0;
            return result == V3_OK ? got : -1;
        },
        text);
}

}  // namespace

// What plays, with the values the host set on the controller that no block has played yet.
v3_result Vst3Instrument::saveState(v3_bstream** stream) const {
    try {
        const std::string text = plugin::savedState(
            core, changeNotice, plugin::SettingsInState::Kept,
            [this](formats::PatchContents& contents, plugin::HostSettings& settings) {
                unplayed.putInto(contents, settings);
            });
        return writeAll(stream, text) ? V3_OK : V3_FALSE;
    } catch (const std::bad_alloc&) {
        return V3_NOMEM;  // no exception may cross into the host
    }
}

v3_result Vst3Instrument::loadState(v3_bstream** stream) {
    try {
        std::string text;
        if (!readAll(stream, text) ||
            !plugin::restoreState(core, changeNotice, text, plugin::SettingsInState::Kept, engine,
                                  [this] {
                                      hostParameters.learnAll(core);
                                      unplayed.clear();
                                  }))
            return V3_FALSE;
    } catch (const std::bad_alloc&) {
        return V3_NOMEM;  // no exception may cross into the host
    }
    return V3_OK;
}

v3_result Vst3Instrument::loadControllerState(v3_bstream** stream) {
    try {
        std::string text;
        auto contents = std::make_unique<formats::PatchContents>();
        if (!readAll(stream, text) || !plugin::parseSavedPerformance(text, *contents))
            return V3_FALSE;
        plugin::HostSettings settings;
        plugin::readHostSettings(text, settings);
        for (const plugin::ParameterAddress address : plugin::kPanelOrder) {
            double& value = controllerValues[address.slot()];
            if (address.isSound()) {
                const int p = audio::parameterIndex(address.sound());
                value = plugin::listedValue(address.sound(), contents->parameters[p]);
            } else if (address.isRunSwitch()) {
                value = settings.run ? 1.0 : 0.0;
            } else {
                value = static_cast<double>(settings.pattern);
            }
        }
        unplayed.clear();
        return V3_OK;
    } catch (const std::bad_alloc&) {
        return V3_NOMEM;
    }
}

// A slot loaded: the controller takes the values it plays, and the host reads them again.
plugin::SlotResult Vst3Instrument::serveSlot(const plugin::SlotRequest& request) {
    return plugin::serveSlot(
        slotFiles, core, request, engine, [this] { hostParameters.learnAll(core); },
        [this] {
            for (const plugin::ParameterAddress address : plugin::kPanelOrder)
                plugin::currentValue(core, address, controllerValues[address.slot()]);
            unplayed.clear();
            if (const v3_component_handler* calls = methodsOf(handler))
                if (calls->restart_component != nullptr)
                    calls->restart_component(handler, V3_RESTART_PARAM_VALUES_CHANGED);
        });
}

}  // namespace vst3
