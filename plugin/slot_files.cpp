#include "plugin/slot_files.h"

#include <utility>

#include "formats/patch_slots.h"

namespace plugin {

SlotFiles::SlotFiles() : SlotFiles(formats::userDataFolder("Patches")) {}

SlotFiles::SlotFiles(std::filesystem::path folder)
    : folder(std::move(folder)), contents(std::make_unique<formats::PatchContents>()) {}

bool SlotFiles::load(int slot) {
    if (folder.empty() || slot < 0 || slot >= formats::kPatchSlots) return false;
    return formats::readPatchFile(folder / formats::slotFileName(slot), *contents) ==
           formats::PatchReadResult::Loaded;
}

bool SlotFiles::save(const InstrumentCore& core, const SlotRequest& request) {
    if (folder.empty() || request.slot < 0 || request.slot >= formats::kPatchSlots) return false;
    // Contents of its own: a load's may be lent to the playing thread meanwhile.
    auto saving = std::make_unique<formats::PatchContents>();
    core.savePerformance(*saving);
    saving->name = request.name;
    saving->hasName = true;
    return formats::writePatchFile(folder / formats::slotFileName(request.slot), *saving);
}

SlotResult SlotFiles::serve(const InstrumentCore& core, const SlotRequest& request) {
    SlotResult result;
    result.kind = request.kind;
    result.slot = request.slot;
    result.done =
        request.kind == SlotRequest::Kind::Save ? save(core, request) : load(request.slot);
    return result;
}

}  // namespace plugin
