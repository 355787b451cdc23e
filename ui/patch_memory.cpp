// The 16 patch slots: where their files live, previewing a slot's name, the two-press save and
// load, and writing a slot without ever losing the file it held before.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "formats/patch_file.h"
#include "ui/app_lock_release.h"
#include "ui/factory_bank.h"
#include "ui/va_app.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

constexpr int kSlotCount = 16;
constexpr std::uint32_t kConfirmWindowMs = 5000;
constexpr std::uint32_t kPatchMessageMs = 2200;

}  // namespace

fs::path userDirectory(const char* leaf) {
    if (char* preferences = SDL_GetPrefPath("Kelo", "Kelo VA")) {
        fs::path directory = fs::path(preferences) / leaf;
        SDL_free(preferences);
        return directory;
    }
    if (const char* home = std::getenv("HOME")) return fs::path(home) / "Music" / "Kelo VA" / leaf;
    std::error_code ignored;
    return fs::current_path(ignored) / (std::string("Kelo VA ") + leaf);
}

fs::path VaApp::patchDirectory() const {
    return userDirectory("Patches");
}

fs::path VaApp::patchPath(int slot) const {
    return patchDirectory() / slotFileName(slot);
}

std::string VaApp::savedPatchName(int slot) const {
    return formats::readPatchNameFromFile(patchPath(slot));
}

const std::string& VaApp::previewPatchName(int slot) {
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

void VaApp::cyclePatchSlot(int delta) {
    patchSlot = (patchSlot + delta + kSlotCount) % kSlotCount;
    slotNames.forget(patchSlot);  // the file may have changed since it was last shown
    const std::string& stored = previewPatchName(patchSlot);
    patchName = stored.empty() ? "INIT VA " + std::to_string(patchSlot + 1) : stored;
    pendingAction = PendingAction::None;
}

// The performance is copied under the app mutex and written without it, into a file beside the
// slot's that replaces the slot's file only once every byte is written: a failed save leaves the
// previous patch as it was.
bool VaApp::savePatch() {
    if (!engine.capturePatch(patchName, *patchScratch)) return false;
    bool written = false;
    {
        const AppLockRelease release(appLock);
        written = formats::writePatchFile(patchPath(patchSlot), *patchScratch);
    }
    if (!written) return false;
    slotNames.remember(patchSlot, patchScratch->name);
    postStatus("PATCH SAVED // SLOT " + std::to_string(patchSlot + 1), kPatchMessageMs);
    return true;
}

// The whole file is read and checked without the app mutex; only a file that passes changes the
// engine, in one step under the mutex, so a damaged or foreign file leaves the performance as it
// was and the audio never waits on the disk.
bool VaApp::loadPatch() {
    formats::PatchReadResult result = formats::PatchReadResult::Unreadable;
    {
        const AppLockRelease release(appLock);
        result = formats::readPatchFile(patchPath(patchSlot), *patchScratch);
    }
    slotNames.forget(patchSlot);
    if (result != formats::PatchReadResult::Loaded) return false;
    if (!engine.applyPatch(*patchScratch, patchName)) return false;
    postStatus("PATCH LOADED // SLOT " + std::to_string(patchSlot + 1), kPatchMessageMs);
    return true;
}

void VaApp::armPatchAction(PendingAction action) {
    const std::uint32_t now = SDL_GetTicks();
    if (pendingAction != action || now >= pendingActionDeadline) {
        if (action == PendingAction::Load) slotNames.forget(patchSlot);  // the page shows it anew
        pendingAction = action;
        pendingActionDeadline = now + kConfirmWindowMs;
        statusText = action == PendingAction::Save ? "PRESS SAVE AGAIN TO CONFIRM"
                                                   : "PRESS LOAD AGAIN TO CONFIRM";
        statusUntil = pendingActionDeadline;
        return;
    }
    if (action == PendingAction::Save) {
        if (!savePatch()) {
            statusText = "PATCH SAVE FAILED";
            statusUntil = now + kPatchMessageMs;
        }
    } else if (!loadPatch()) {
        statusText = "EMPTY PATCH SLOT";
        statusUntil = now + kPatchMessageMs;
    }
    pendingAction = PendingAction::None;
    screenDialog = 0;
}

}  // namespace ui
