// The state as a stream: the sealed performance text with the pattern mode and the run switch out
// (plugin/host_settings.h), so that a project reopens as it was saved; in, read whole
// (plugin/state_stream.h) before anything changes.
#include <clap/ext/state.h>

#include <new>
#include <string>

#include "clap/clap_instrument.h"
#include "plugin/host_settings.h"
#include "plugin/slot_service.h"
#include "plugin/state_seal.h"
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
        const plugin::HostSettings settings{core.patternMode(), core.sequencerRunOn()};
        changeNotice.hostHoldsWhatPlays();  // before the save takes what plays
        return writeAll(
            *stream, plugin::sealState(plugin::withHostSettings(core.savePerformance(), settings)));
    } catch (const std::bad_alloc&) {
        return false;  // no exception may cross into the host
    }
}

bool ClapInstrument::load(const clap_istream_t* stream) {
    // A state without the settings (saved by an earlier version) keeps the current ones.
    plugin::HostSettings settings{core.patternMode(), core.sequencerRunOn()};
    try {
        std::string text;
        if (!readAll(*stream, text) || !core.stagePerformance(text)) return false;
        plugin::readHostSettings(text, settings);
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
    core.setPatternMode(settings.pattern);
    core.setSequencerRun(settings.run);
    hostParameters.learnAll(core);
    changeNotice.hostHoldsWhatPlays();
    release();
    // The host reads the loaded values again.
    if (hostParams != nullptr) hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

plugin::SlotResult ClapInstrument::serveSlot(const plugin::SlotRequest& request) {
    const plugin::SlotResult result = plugin::serveSlot(
        slotFiles, core, hostParameters, request, [this] { hold(); }, [this] { release(); });
    // The host reads the loaded values again.
    if (result.kind == plugin::SlotRequest::Kind::Load && result.done && hostParams != nullptr)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    markDirty();
    return result;
}

}  // namespace clap
