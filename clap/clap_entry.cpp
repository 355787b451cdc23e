// The shared object's one export: clap_entry, whose factory makes instances of the one plugin.
#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>
#include <new>

#include "clap/clap_gui.h"
#include "clap/clap_instrument.h"
#include "kelo_version.h"

namespace {

using clap::ClapInstrument;

// Describes the one plugin to the host and makes its instances. The host gets the factory from
// clap_entry by id, reads the descriptor at index 0, and passes that descriptor's id to
// createPlugin. The feature list has no count, so the null at its end is what stops the host's
// reading.
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT,
    "io.kelo.kelo-va",
    "Kelo VA",
    "Kelo",
    "",
    "",
    "",
    kelo::kVersion,
    "A polyphonic virtual-analog synthesizer with a step sequencer",
    const_cast<const char**>(kFeatures),
};

std::uint32_t pluginCount(const clap_plugin_factory_t*) {
    return 1;
}

const clap_plugin_descriptor_t* pluginDescriptor(const clap_plugin_factory_t*,
                                                 std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin_t* createPlugin(const clap_plugin_factory_t*, const clap_host_t* host,
                                  const char* id) {
    // The tests run left to right, so host and id are known not to be null before the version and
    // the text are read.
    if (host == nullptr || id == nullptr || !clap_version_is_compatible(host->clap_version) ||
        std::strcmp(id, kDescriptor.id) != 0) {
        return nullptr;
    }
    try {
        // No pointer is kept here: the host gets the clap_plugin inside the instance and ends it
        // through that table's destroy, which deletes it. The editor's lookup goes in as well, so
        // that the instance also answers for gui and timer-support.
        return (new ClapInstrument(host, &kDescriptor, clap::clapEditorExtension))->clapPlugin();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const clap_plugin_factory_t kFactory = {pluginCount, pluginDescriptor, createPlugin};

bool entryInit(const char*) {
    return true;
}

void entryDeinit() {}

const void* factory(const char* id) {
    return id != nullptr && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, entryInit,
                                                               entryDeinit, factory};
