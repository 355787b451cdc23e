// The state as a stream: the sealed performance text out; in, read whole (plugin/state_stream.h)
// before anything changes.
#include <clap/ext/state.h>

#include <new>
#include <string>

#include "clap/clap_instrument.h"
#include "lv2/state_seal.h"
#include "plugin/state_stream.h"

namespace plugin {

namespace {

// The host's streams as plugin/state_stream.h reads and writes them.
bool writeAll(const clap_ostream_t& stream, const std::string& text) {
    if (stream.write == nullptr) return false;
    return writeSavedState(
        [&stream](const char* bytes, std::uint64_t size) {
            return stream.write(&stream, bytes, size);
        },
        text);
}

bool readAll(const clap_istream_t& stream, std::string& text) {
    if (stream.read == nullptr) return false;
    return readSavedState(
        [&stream](char* buffer, std::int64_t size) {
            return stream.read(&stream, buffer, static_cast<std::uint64_t>(size));
        },
        text);
}

}  // namespace

bool ClapInstrument::save(const clap_ostream_t* stream) const {
    try {
        return writeAll(*stream, sealState(core.savePerformance()));
    } catch (const std::bad_alloc&) {
        return false;  // no exception may cross into the host
    }
}

bool ClapInstrument::load(const clap_istream_t* stream) {
    try {
        std::string text;
        if (!readAll(*stream, text) || !core.stagePerformance(text)) return false;
    } catch (const std::bad_alloc&) {
        return false;  // the text is parsed before anything changes
    }
    hold();
    try {
        core.adoptStagedPerformance();
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    hostParameters.learnAll(core);
    release();
    // The host reads the loaded values again.
    if (hostParams != nullptr) hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

}  // namespace plugin
