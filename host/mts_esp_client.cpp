// Loading the MTS-ESP library by hand (dlopen and five of its exported functions) and reading the
// master's tuning out of it.
#include "host/mts_esp_client.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

template <typename Function>
Function symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

MtsEspClient::MtsEspClient() {
    const char* named = std::getenv(kLibraryVariable);
    const char* path = named != nullptr && named[0] != '\0' ? named : kStandardLibrary;
    void* opened = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) return;
    const auto registerClient = symbol<Action>(opened, "MTS_RegisterClient");
    const auto tuningTable = symbol<Table>(opened, "MTS_GetTuningTable");
    deregister = symbol<Action>(opened, "MTS_DeregisterClient");
    hasMaster = symbol<Question>(opened, "MTS_HasMaster");
    shouldFilterNote = symbol<NoteQuestion>(opened, "MTS_ShouldFilterNote");
    // The table lives as long as the library; asking for it may map shared memory, so it is
    // asked for here, once, and never on the audio thread.
    frequencies = tuningTable != nullptr ? tuningTable() : nullptr;
    if (registerClient == nullptr || deregister == nullptr || hasMaster == nullptr ||
        frequencies == nullptr) {
        dlclose(opened);
        return;
    }
    registerClient();
    library = opened;
}

MtsEspClient::~MtsEspClient() {
    if (library == nullptr) return;
    deregister();
    dlclose(library);
}

void MtsEspClient::follow(audio::VirtualAnalogSynth& synth) {
    if (library == nullptr) return;
    if (!hasMaster()) {
        if (synth.followsOutsideTuning()) synth.stopOutsideTuning();
        return;
    }
    bool changed = !synth.followsOutsideTuning();
    for (int key = 0; key < audio::kTuningKeys; ++key) {
        const double hz = frequencies[key];
        std::uint64_t bits = 0;
        std::memcpy(&bits, &hz, sizeof bits);
        const bool filter =
            shouldFilterNote != nullptr && shouldFilterNote(static_cast<char>(key), char(-1));
        if (bits == heard[key] && filter == filtered[key]) continue;
        heard[key] = bits;
        filtered[key] = filter;
        keys.note[key] = audio::noteOfFrequency(hz, static_cast<float>(key));
        keys.plays[key] = !filter;
        changed = true;
    }
    if (changed) synth.followOutsideTuning(keys);
}

}  // namespace host
