/*
 * Turns a slot request into a patch file read or written. serve checks the request first, then
 * load fills the contents kept between calls, or save builds separate ones from the core; both get
 * their path from slotPath and report failure as false.
 */
#include "plugin/slot_files.h"

#include <cstring>
#include <new>
#include <utility>

#include "formats/patch_slots.h"

namespace plugin {

SlotFiles::SlotFiles(std::filesystem::path folder) : folder(std::move(folder)) {}

std::filesystem::path SlotFiles::slotPath(int slot) const {
    const std::filesystem::path slots =
        folder.empty() ? formats::userDataFolder("Patches") : folder;
    // An empty path stands for no folder or a slot out of range; load and save both stop on it.
    if (slots.empty() || slot < 0 || slot >= formats::kPatchSlots) return {};
    return slots / formats::slotFileName(slot);
}

bool SlotFiles::load(int slot) {
    const std::filesystem::path path = slotPath(slot);
    if (path.empty()) return false;
    if (contents == nullptr) contents = std::make_unique<formats::PatchContents>();
    return formats::readPatchFile(path, *contents) == formats::PatchReadResult::Loaded;
}

bool SlotFiles::save(const InstrumentCore& core, const SlotRequest& request) {
    const std::filesystem::path path = slotPath(request.slot);
    if (path.empty()) return false;
    // Contents of its own: a load's may be lent to the playing thread meanwhile.
    auto saving = std::make_unique<formats::PatchContents>();
    core.savePerformance(*saving);
    // Must follow savePerformance, so that the requested name is the one written.
    saving->name = request.name;
    saving->hasName = true;
    return formats::writePatchFile(path, *saving);
}

SlotResult SlotFiles::serve(const InstrumentCore& core, const SlotRequest& request) {
    SlotResult result = SlotResult::notDone(request);
    SlotRequest checked;
    // Bounded by the array: a name filling all 23 bytes without a NUL counts as 23, which the
    // check refuses for a save.
    const std::size_t nameBytes = strnlen(request.name, sizeof request.name);
    if (!readSlotRequest(std::int32_t(request.kind), request.slot, request.name, nameBytes,
                         checked))
        return result;
    try {
        result.done =
            checked.kind == SlotRequest::Kind::Save ? save(core, checked) : load(checked.slot);
    } catch (const std::bad_alloc&) {
        result.done = false;  // no exception may cross into a host
    }
    return result;
}

}  // namespace plugin
