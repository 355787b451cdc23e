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

fs::path VaApp::sessionPath() const {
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

void VaApp::restoreSession() {
    session = std::make_unique<SessionStore>(sessionPath());
    int slot = 0;
    switch (session->read(*patchScratch, slot)) {
        case SessionStore::Restore::Restored:
            formats::applyPatch(*patchScratch, synth, patchName);
            patchSlot = slot;
            break;
        case SessionStore::Restore::Damaged:
            if (session->setAsidePath().empty()) {
                SDL_Log("Kelo VA: the session file %s could not be read", session->path().c_str());
            } else {
                SDL_Log("Kelo VA: the session file %s could not be read; kept as %s",
                        session->path().c_str(), session->setAsidePath().c_str());
            }
            postStatus("SESSION FILE DAMAGED // KEPT ASIDE", kSessionMessageMs);
            loadFirstSlot();
            break;
        case SessionStore::Restore::Missing:
            loadFirstSlot();
            break;
    }
    slotNames.forget(patchSlot);
    formats::capturePatch(synth, patchName, session->captureBuffer());
    session->baseline(patchSlot, SDL_GetTicks());
}

// Slot 1 when it holds a performance; otherwise the panel keeps its defaults and its default
// name, so the screen never names a performance that is not playing.
void VaApp::loadFirstSlot() {
    patchSlot = 0;
    if (formats::readPatchFile(patchPath(0), *patchScratch) == formats::PatchReadResult::Loaded) {
        formats::applyPatch(*patchScratch, synth, patchName);
    }
}

void VaApp::serviceSession() {
    if (!session) return;
    const std::uint32_t now = SDL_GetTicks();
    if (!session->checkDue(now)) return;
    int slot = 0;
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        formats::capturePatch(synth, patchName, session->captureBuffer());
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
    formats::capturePatch(synth, patchName, session->captureBuffer());
    if (!session->writeFinal(patchSlot)) {
        SDL_Log("Kelo VA: could not write the session file %s", session->path().c_str());
    }
}

}  // namespace ui
