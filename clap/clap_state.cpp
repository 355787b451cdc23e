// The state as a stream: the sealed performance text out; in, at most as many bytes as a saved
// performance can have, read whole before anything changes. The host's stream may hand over any
// number of bytes a call, never more than asked.
#include <clap/ext/state.h>

#include <algorithm>
#include <new>
#include <string>

#include "clap/clap_instrument.h"
#include "formats/patch_file.h"
#include "lv2/state_seal.h"

namespace plugin {

namespace {

// A saved performance: a patch file's text with its seal's two lines.
constexpr std::uint64_t kLongestState = formats::kMaxPatchFileBytes + 256;
constexpr std::uint64_t kReadChunk = 16384;

bool writeAll(const clap_ostream_t& stream, const std::string& text) {
    if (stream.write == nullptr) return false;
    std::uint64_t written = 0;
    while (written < text.size()) {
        const std::uint64_t left = text.size() - written;
        const std::int64_t count = stream.write(&stream, text.data() + written, left);
        if (count <= 0 || static_cast<std::uint64_t>(count) > left) return false;
        written += static_cast<std::uint64_t>(count);
    }
    return true;
}

// False for a stream that fails, claims more than it was asked for, or runs past a saved
// performance's greatest length.
bool readAll(const clap_istream_t& stream, std::string& text) {
    if (stream.read == nullptr) return false;
    char chunk[kReadChunk];
    while (true) {
        const std::int64_t count = stream.read(&stream, chunk, sizeof chunk);
        if (count == 0) return true;
        if (count < 0 || static_cast<std::uint64_t>(count) > sizeof chunk) return false;
        if (text.size() + static_cast<std::uint64_t>(count) > kLongestState) return false;
        text.append(chunk, static_cast<std::size_t>(count));
    }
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
    for (int index = 0; index < audio::kParameterCount; ++index)
        hostValues[index] = core.ownValue(index);
    release();
    // The host reads the loaded values again.
    if (hostParams != nullptr) hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

}  // namespace plugin
