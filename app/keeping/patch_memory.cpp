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

namespace {

constexpr std::uint32_t kConfirmWindowMs = 5000;
constexpr std::uint32_t kPatchMessageMs = 2200;
constexpr std::uint32_t kNameReadyMessageMs = 2200;

}  // namespace

PatchMemory::PatchMemory(EngineLink& engine, StatusLine& status,
                         std::unique_lock<std::mutex>*& appLock)
    : engine(engine),
      status(status),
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

void PatchMemory::cyclePatchSlot(int delta) {
    patchSlot = (patchSlot + delta + formats::kPatchSlots) % formats::kPatchSlots;
    slotNames.forget(patchSlot);  // the file may have changed since it was last shown
    const std::string& stored = previewPatchName(patchSlot);
    patchName = stored.empty() ? "INIT VA " + std::to_string(patchSlot + 1) : stored;
    pendingAction = PendingAction::None;
}

// The performance is copied under the app mutex and written without it, into a file beside the
// slot's that replaces the slot's file only once every byte is written: a failed save leaves the
// previous patch as it was.
bool PatchMemory::savePatch() {
    if (!engine.capturePatch(patchName, *scratch)) return false;
    bool written = false;
    {
        const AppLockRelease release(appLock);
        written = formats::writePatchFile(patchPath(patchSlot), *scratch);
    }
    if (!written) return false;
    slotNames.remember(patchSlot, scratch->name);
    status.post("PATCH SAVED // SLOT " + std::to_string(patchSlot + 1), kPatchMessageMs);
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
        result = formats::readPatchFile(patchPath(patchSlot), *scratch);
    }
    slotNames.forget(patchSlot);
    if (result != formats::PatchReadResult::Loaded) return false;
    if (!engine.applyPatch(*scratch, patchName)) return false;
    status.post("PATCH LOADED // SLOT " + std::to_string(patchSlot + 1), kPatchMessageMs);
    return true;
}

bool PatchMemory::armPatchAction(PendingAction action) {
    const std::uint32_t now = SDL_GetTicks();
    if (pendingAction != action || now >= pendingActionDeadline) {
        if (action == PendingAction::Load) slotNames.forget(patchSlot);  // the page shows it anew
        pendingAction = action;
        pendingActionDeadline = now + kConfirmWindowMs;
        status.hold(action == PendingAction::Save ? "PRESS SAVE AGAIN TO CONFIRM"
                                                  : "PRESS LOAD AGAIN TO CONFIRM",
                    pendingActionDeadline);
        return false;
    }
    if (action == PendingAction::Save) {
        if (!savePatch()) {
            status.hold("PATCH SAVE FAILED", now + kPatchMessageMs);
        }
    } else if (!loadPatch()) {
        status.hold("EMPTY PATCH SLOT", now + kPatchMessageMs);
    }
    pendingAction = PendingAction::None;
    return true;
}

bool PatchMemory::capture(formats::PatchContents& into) {
    return engine.capturePatch(patchName, into);
}

void PatchMemory::takeRestored(const formats::PatchContents& contents, int slot) {
    engine.applyPatch(contents, patchName);
    patchSlot = slot;
    slotNames.forget(slot);
}

void PatchMemory::loadFirstSlot() {
    patchSlot = 0;
    slotNames.forget(0);
    if (engine.isLent(*scratch)) return;
    if (formats::readPatchFile(patchPath(0), *scratch) == formats::PatchReadResult::Loaded)
        engine.applyPatch(*scratch, patchName);
}

void PatchMemory::expirePendingAction(std::uint32_t now) {
    if (pendingAction != PendingAction::None && now >= pendingActionDeadline)
        pendingAction = PendingAction::None;
}

void PatchMemory::beginNaming() {
    namingPatch = true;
    pendingAction = PendingAction::None;
    SDL_StartTextInput();
    status.hold("TYPE PATCH NAME // ENTER TO KEEP", 0);
}

// Printable ASCII only (every byte of a multi-byte character is dropped), up to 22 bytes.
void PatchMemory::typeIntoName(const char* text) {
    if (namingPatch) patchName = panel::typeIntoName(patchName, text);
}

void PatchMemory::eraseNameCharacter() {
    if (!patchName.empty()) patchName.pop_back();
}

void PatchMemory::acceptName() {
    if (patchName.empty()) patchName = "INIT VA";
    namingPatch = false;
    SDL_StopTextInput();
    status.post("NAME READY // PRESS SAVE TWICE", kNameReadyMessageMs);
}

void PatchMemory::cancelName() {
    namingPatch = false;
    SDL_StopTextInput();
}

}  // namespace app
