#include "app/keeping/patch_memory.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/core/app_lock_release.h"
#include "app/files/factory_bank.h"
#include "app/files/program_files.h"
#include "formats/patch_file.h"
#include "formats/patch_slots.h"
#include "panel/panel_keys.h"

namespace app {

namespace fs = std::filesystem;

PatchMemory::PatchMemory(EngineLink& engine, StatusLine& status, EditHistory& history,
                         std::unique_lock<std::mutex>*& appLock)
    : engine(engine),
      status(status),
      history(history),
      appLock(appLock),
      scratch(std::make_unique<formats::PatchContents>()) {}

fs::path PatchMemory::patchDirectory() const {
    return userDirectory("Patches");
}

fs::path PatchMemory::patchPath(int slot) const {
    return patchDirectory() / formats::slotFileName(slot);
}

std::string PatchMemory::savedPatchName(int slot) const {
    return formats::readPatchNameFromFile(patchPath(slot));
}

const std::string& PatchMemory::previewPatchName(int slot) {
    if (!slotNames.known(slot)) {
        std::string name;
        {
            const AppLockRelease release(appLock);
            name = savedPatchName(slot);
        }
        slotNames.remember(slot, std::move(name));
    }
    return slotNames.name(slot);
}

std::string PatchMemory::freshName(int slot) {
    slotNames.forget(slot);
    return previewPatchName(slot);
}

void PatchMemory::carry(const instrument::PagesOutcome& outcome) {
    if (!outcome.said) return;
    if (outcome.heldUntil != 0) {
        status.hold(outcome.said->text, outcome.heldUntil);
    } else {
        status.post(outcome.said->text, std::uint32_t(outcome.said->milliseconds));
    }
}

void PatchMemory::cyclePatchSlot(int delta) {
    carry(pages.cycleSlot(delta, [this](int slot) { return freshName(slot); }));
}

// The performance is copied under the app mutex and written without it, into a file beside the
// slot's that replaces the slot's file only once every byte is written: a failed save leaves the
// previous patch as it was.
bool PatchMemory::savePatch() {
    if (!engine.capturePatch(pages.patchName, *scratch)) return false;
    bool written = false;
    {
        const AppLockRelease release(appLock);
        written = formats::writePatchFile(patchPath(pages.patchSlot), *scratch);
    }
    if (!written) return false;
    slotNames.remember(pages.patchSlot, scratch->name);
    return true;
}

// The whole file is read and checked without the app mutex; only a file that passes changes the
// engine, in one step under the mutex, so a damaged or foreign file leaves the performance as it
// was and the audio never waits on the disk.
bool PatchMemory::loadPatch() {
    if (engine.isLent(*scratch)) return false;  // the audio thread has not taken the last one yet
    formats::PatchReadResult result = formats::PatchReadResult::Unreadable;
    {
        const AppLockRelease release(appLock);
        result = formats::readPatchFile(patchPath(pages.patchSlot), *scratch);
    }
    slotNames.forget(pages.patchSlot);
    if (result != formats::PatchReadResult::Loaded) return false;
    bool applied = false;
    history.edit("LOAD SLOT " + std::to_string(pages.patchSlot + 1),
                 [&] { applied = engine.applyPatch(*scratch, pages.patchName); });
    return applied;
}

bool PatchMemory::armPatchAction(PendingAction action) {
    const auto stored = [this](int slot) { return freshName(slot); };
    const instrument::PagesOutcome pressed = pages.press(action, SDL_GetTicks(), stored);
    carry(pressed);
    if (pressed.confirmed == PendingAction::None) return false;
    const bool done = action == PendingAction::Save ? savePatch() : loadPatch();
    carry(pages.answer(action, pages.patchSlot, done, stored));
    return true;
}

bool PatchMemory::capture(formats::PatchContents& into) {
    return engine.capturePatch(pages.patchName, into);
}

void PatchMemory::takeRestored(const formats::PatchContents& contents, int slot) {
    engine.applyPatch(contents, pages.patchName);
    pages.patchSlot = slot;
    slotNames.forget(slot);
}

void PatchMemory::loadFirstSlot() {
    pages.patchSlot = 0;
    slotNames.forget(0);
    if (engine.isLent(*scratch)) return;
    if (formats::readPatchFile(patchPath(0), *scratch) == formats::PatchReadResult::Loaded)
        engine.applyPatch(*scratch, pages.patchName);
}

void PatchMemory::expirePendingAction(std::uint32_t now) {
    pages.expire(now);
}

void PatchMemory::beginNaming() {
    carry(pages.beginNaming());
    SDL_StartTextInput();
}

void PatchMemory::typeIntoName(const char* text) {
    pages.type(text);
}

void PatchMemory::eraseNameCharacter() {
    pages.eraseCharacter();
}

void PatchMemory::acceptName() {
    carry(pages.acceptName());
    SDL_StopTextInput();
}

void PatchMemory::cancelName() {
    carry(pages.cancelName());
    SDL_StopTextInput();
}

}  // namespace app
