// What the panel holds from one start to the next: the factory performances copied into the
// slots at the first start, the session restored before the audio starts (or slot 1 loaded when
// there is none), the session kept up to date from the main loop and written at quit.
#include <system_error>

#include "formats/patch_file.h"
#include "ui/factory_bank.h"
#include "ui/session_store.h"
#include "ui/va_app.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSessionMessageMs = 6000;

}  // namespace

// Under a session manager, the performance lives in the folder it named.
fs::path VaApp::sessionPath() const {
    if (nsm.active()) return nsm.folder() / "session.kva";
    return userDirectory("session.kva");
}

// The first start is the one without a patch folder, or whose fill was cut short; a folder the
// user emptied stays empty.
void VaApp::prepareUserPatches() {
    const fs::path folder = patchDirectory();
    if (!firstStartFillDue(folder)) return;
    const fs::path bank = findFactoryBank();
    if (bank.empty()) {
        SDL_Log("Kelo VA: no factory performances found; the patch slots start empty");
        return;
    }
    const FirstStartFill first = fillAtFirstStart(bank, folder);
    SDL_Log("Kelo VA: first start: %d factory performances copied into %s",
            static_cast<int>(first.fill.filled.size()), folder.c_str());
    if (!first.complete) {
        SDL_Log(
            "Kelo VA: not every factory performance could be written; the rest follow at "
            "the next start");
    }
}

// Also called while the audio runs (a session manager's open): files are read first, the engine
// changed under the lock.
void VaApp::restoreSession() {
    if (nsm.active() && nsm.folder().empty()) {
        // The user's own session stays untouched; the manager names the folder in a moment.
        session.reset();
        loadFirstSlot();
        return;
    }
    session = std::make_unique<SessionStore>(sessionPath());
    int slot = 0;
    const SessionStore::Restore restore = session->read(*patchScratch, slot);
    if (restore == SessionStore::Restore::Damaged) {
        if (session->setAsidePath().empty()) {
            SDL_Log("Kelo VA: the session file %s could not be read", session->path().c_str());
        } else {
            SDL_Log("Kelo VA: the session file %s could not be read; kept as %s",
                    session->path().c_str(), session->setAsidePath().c_str());
        }
        postStatus("SESSION FILE DAMAGED // KEPT ASIDE", kSessionMessageMs);
    }
    // Without a session, slot 1 when it holds a performance.
    bool loaded = restore == SessionStore::Restore::Restored;
    if (!loaded) {
        slot = 0;
        loaded =
            formats::readPatchFile(patchPath(0), *patchScratch) == formats::PatchReadResult::Loaded;
    }
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        if (loaded) engine.applyPatch(*patchScratch, patchName);
        patchSlot = slot;
        engine.capturePatch(patchName, session->captureBuffer());
    }
    slotNames.forget(patchSlot);
    session->baseline(patchSlot, SDL_GetTicks());
}

// Slot 1 when it holds a performance; otherwise the panel keeps its defaults and its default
// name, so the screen never names a performance that is not playing.
void VaApp::loadFirstSlot() {
    patchSlot = 0;
    if (formats::readPatchFile(patchPath(0), *patchScratch) == formats::PatchReadResult::Loaded) {
        engine.applyPatch(*patchScratch, patchName);
    }
}

void VaApp::serviceSession() {
    if (!session) return;
    const std::uint32_t now = SDL_GetTicks();
    if (!session->checkDue(now)) return;
    int slot = 0;
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        if (!engine.capturePatch(patchName, session->captureBuffer())) return;
        slot = patchSlot;
    }
    const bool written = session->review(slot, now);
    if (!written && !sessionWriteFailed) {
        SDL_Log("Kelo VA: could not write the session file %s", session->path().c_str());
    }
    sessionWriteFailed = !written;
}

// At quit the audio device is closed, so the engine is read without the lock.
void VaApp::saveSessionAtQuit() {
    if (!session) return;
    engine.capturePatch(patchName, session->captureBuffer());
    if (!session->writeFinal(patchSlot)) {
        SDL_Log("Kelo VA: could not write the session file %s", session->path().c_str());
    }
}

}  // namespace ui
