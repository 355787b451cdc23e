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
    core.savePerformance(*contents);
    contents->name = request.name;
    contents->hasName = true;
    return formats::writePatchFile(folder / formats::slotFileName(request.slot), *contents);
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
