// The state as a stream: the sealed performance text with the pattern mode and the run switch out
// (plugin/host_settings.h), so that a project reopens as it was saved; in, read whole
// (plugin/state_stream.h) before anything changes.
#include <clap/ext/state.h>

#include <new>
#include <string>

#include "clap/clap_instrument.h"
#include "plugin/slot_service.h"
#include "plugin/state_keeping.h"
#include "plugin/state_stream.h"

namespace clap {

namespace {

// The host's streams as plugin/state_stream.h reads and writes them.
bool writeAll(const clap_ostream_t& stream, const std::string& text) {
    if (stream.write == nullptr) return false;
    return plugin::writeSavedState(
        [&stream](const char* bytes, std::uint64_t size) {
            return stream.write(&stream, bytes, size);
        },
        text);
}

bool readAll(const clap_istream_t& stream, std::string& text) {
    if (stream.read == nullptr) return false;
    return plugin::readSavedState(
        [&stream](char* buffer, std::int64_t size) {
            return stream.read(&stream, buffer, static_cast<std::uint64_t>(size));
        },
        text);
}

}  // namespace

bool ClapInstrument::save(const clap_ostream_t* stream) const {
    try {
        return writeAll(*stream,
                        plugin::savedState(core, changeNotice, plugin::SettingsInState::Kept,
                                           [](formats::PatchContents&, plugin::HostSettings&) {}));
    } catch (const std::bad_alloc&) {
        return false;  // no exception may cross into the host
    }
}

bool ClapInstrument::load(const clap_istream_t* stream) {
    try {
        std::string text;
        if (!readAll(*stream, text) ||
            !plugin::restoreState(core, changeNotice, text, plugin::SettingsInState::Kept, engine,
                                  [this] { hostParameters.learnAll(core); }))
            return false;
    } catch (const std::bad_alloc&) {
        return false;  // no exception may cross into the host
    }
    rescanValues();
    return true;
}

plugin::SlotResult ClapInstrument::serveSlot(const plugin::SlotRequest& request) {
    const plugin::SlotResult result = plugin::serveSlot(
        slotFiles, core, request, engine, [this] { hostParameters.learnAll(core); },
        [this] { rescanValues(); });
    markDirty();
    return result;
}

// The host reads the values again, after a load.
void ClapInstrument::rescanValues() const {
    if (hostParams != nullptr) hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
}

}  // namespace clap
