// The plugin's entry points: the descriptor a host finds through lv2_descriptor, and the C
// functions that hand each call to the instance.
#include <cstring>
#include <new>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "lv2/host_options.h"
#include "lv2/lv2_instrument.h"
#include "lv2/plugin_state.h"
#include "lv2/plugin_uris.h"
#include "plugin/instrument_core.h"

namespace {

using lv2::Lv2Instrument;

Lv2Instrument* instanceOf(LV2_Handle handle) {
    return static_cast<Lv2Instrument*>(handle);
}

// urid:map is the one feature the plugin needs (the options only tell the event buffer's size, the
// worker serves the patch slots);
// without it, or at a rate the engine cannot render, there is no instance.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features) {
    LV2_URID_Map* map = nullptr;
    const LV2_Worker_Schedule* schedule = nullptr;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) {
            map = static_cast<LV2_URID_Map*>(features[i]->data);
        } else if (std::strcmp(features[i]->URI, LV2_WORKER__schedule) == 0) {
            schedule = static_cast<const LV2_Worker_Schedule*>(features[i]->data);
        }
    }
    if (map == nullptr || !plugin::InstrumentCore::supportsRate(sampleRate)) return nullptr;
    try {
        return new Lv2Instrument(sampleRate, map, lv2::eventBufferCapacity(features, map),
                                 schedule);
    } catch (const std::bad_alloc&) {
        return nullptr;  // no exception may cross into the host
    }
}

void connectPort(LV2_Handle handle, std::uint32_t port, void* data) {
    instanceOf(handle)->connectPort(port, data);
}

void activate(LV2_Handle handle) {
    instanceOf(handle)->activate();
}

void run(LV2_Handle handle, std::uint32_t frames) {
    instanceOf(handle)->run(frames);
}

void deactivate(LV2_Handle handle) {
    instanceOf(handle)->deactivate();
}

void cleanup(LV2_Handle handle) {
    delete instanceOf(handle);
}

LV2_Worker_Status work(LV2_Handle handle, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle respondHandle, std::uint32_t size,
                       const void* data) {
    return instanceOf(handle)->work(respond, respondHandle, size, data);
}

LV2_Worker_Status workResponse(LV2_Handle handle, std::uint32_t size, const void* data) {
    return instanceOf(handle)->workResponse(size, data);
}

const LV2_Worker_Interface kWorker = {work, workResponse, nullptr};

const void* extensionData(const char* uri) {
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return lv2::stateInterface();
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &kWorker;
    return nullptr;
}

const LV2_Descriptor kDescriptor = {lv2::kPluginUri, instantiate, connectPort,  activate, run,
                                    deactivate,      cleanup,     extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
