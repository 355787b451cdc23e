// The 16 patch slots: where their files live, previewing a slot's name, the two-press save and
// load, and writing a slot without ever losing the file it held before.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "formats/patch_file.h"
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
    char name[32];
    std::snprintf(name, sizeof name, "patch-%02d.kva", slot + 1);
    return patchDirectory() / name;
}

std::string VaApp::savedPatchName(int slot) const {
    std::ifstream file(patchPath(slot));
    if (!file) return {};
    return formats::readPatchName(file);
}

void VaApp::cyclePatchSlot(int delta) {
    patchSlot = (patchSlot + delta + kSlotCount) % kSlotCount;
    const std::string stored = savedPatchName(patchSlot);
    patchName = stored.empty() ? "INIT VA " + std::to_string(patchSlot + 1) : stored;
    pendingAction = PendingAction::None;
}

// The patch goes into a file beside the slot's, which replaces the slot's file only once every
// byte is written: a failed save leaves the previous patch as it was.
bool VaApp::savePatch() {
    std::error_code error;
    fs::create_directories(patchDirectory(), error);
    if (error) return false;
    const fs::path target = patchPath(patchSlot);
    fs::path partial = target;
    partial += ".saving";
    bool written = false;
    {
        std::ofstream file(partial, std::ios::trunc);
        if (!file) return false;
        written = formats::writePatch(file, synth, patchName);
        file.close();
        written = written && !file.fail();
    }
    if (written) {
        fs::rename(partial, target, error);
        written = !error;
    }
    if (!written) {
        fs::remove(partial, error);
        return false;
    }
    postStatus("PATCH SAVED // SLOT " + std::to_string(patchSlot + 1), kPatchMessageMs);
    return true;
}

// The whole file is checked before the engine changes, so a file with a foreign version leaves
// the performance untouched; a file that passes is applied line by line in file order.
bool VaApp::loadPatch() {
    const fs::path path = patchPath(patchSlot);
    {
        std::ifstream check(path);
        if (!check || formats::checkPatch(check) != formats::PatchReadResult::Loaded) return false;
    }
    std::ifstream file(path);
    if (!file) return false;
    if (formats::readPatch(file, synth, patchName) != formats::PatchReadResult::Loaded)
        return false;
    postStatus("PATCH LOADED // SLOT " + std::to_string(patchSlot + 1), kPatchMessageMs);
    return true;
}

void VaApp::armPatchAction(PendingAction action) {
    const std::uint32_t now = SDL_GetTicks();
    if (pendingAction != action || now >= pendingActionDeadline) {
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
