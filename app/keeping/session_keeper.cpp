#include "app/keeping/session_keeper.h"
#include "app/files/program_files.h"

#include <system_error>

#include "app/files/factory_bank.h"
#include "app/files/session_folder.h"
#include "formats/patch_file.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSessionMessageMs = 6000;
constexpr const char* kLearnFileName = "midi-learn.txt";

}  // namespace

SessionKeeper::SessionKeeper(PatchMemory& patches, StatusLine& status, std::mutex& appMutex,
                             MidiLearn& learn, SDL_Window*& window)
    : patches(patches),
      status(status),
      appMutex(appMutex),
      learn(learn),
      window(window),
      scratch(std::make_unique<formats::PatchContents>()) {}

fs::path SessionKeeper::sessionPath() const {
    if (nsm.active()) return sessionFolder / "session.kva";
    return userDirectory("session.kva");
}

// The first start is the one without a patch folder, or whose fill was cut short; a folder the
// user emptied stays empty.
void SessionKeeper::prepareUserPatches() {
    const fs::path folder = patches.patchDirectory();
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
void SessionKeeper::restoreSession() {
    if (nsm.active() && sessionFolder.empty()) {
        // The user's own session stays untouched; the manager names the folder in a moment.
        session.reset();
        patches.loadFirstSlot();
        return;
    }
    session = std::make_unique<SessionStore>(sessionPath());
    int slot = 0;
    const SessionStore::Restore restore = session->read(*scratch, slot);
    if (restore == SessionStore::Restore::Damaged) {
        if (session->setAsidePath().empty()) {
            SDL_Log("Kelo VA: the session file %s could not be read", session->path().c_str());
        } else {
            SDL_Log("Kelo VA: the session file %s could not be read; kept as %s",
                    session->path().c_str(), session->setAsidePath().c_str());
        }
        status.post("SESSION FILE DAMAGED // KEPT ASIDE", kSessionMessageMs);
    }
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        if (restore == SessionStore::Restore::Restored) {
            patches.takeRestored(*scratch, slot);
        } else {
            patches.loadFirstSlot();  // without a session, slot 1 when it holds a performance
        }
        patches.capture(session->captureBuffer());
    }
    session->baseline(patches.slot(), SDL_GetTicks());
}

void SessionKeeper::serviceSession() {
    if (!session) return;
    const std::uint32_t now = SDL_GetTicks();
    if (!session->checkDue(now)) return;
    int slot = 0;
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        if (!patches.capture(session->captureBuffer())) return;
        slot = patches.slot();
    }
    const bool written = session->review(slot, now);
    if (!written && !sessionWriteFailed) {
        SDL_Log("Kelo VA: could not write the session file %s", session->path().c_str());
    }
    sessionWriteFailed = !written;
}

// At quit the audio device is closed, so the engine is read without the lock.
void SessionKeeper::saveSessionAtQuit() {
    if (!session) return;
    patches.capture(session->captureBuffer());
    if (!session->writeFinal(patches.slot())) {
        SDL_Log("Kelo VA: could not write the session file %s", session->path().c_str());
    }
}

// The panel captured under the lock, written without it.
bool SessionKeeper::writeSession() {
    if (!session) return false;
    int slot = 0;
    {
        const std::lock_guard<std::mutex> lock(appMutex);
        if (!patches.capture(session->captureBuffer())) return false;
        slot = patches.slot();
    }
    return session->writeFinal(slot);
}

fs::path SessionKeeper::midiLearnPath() const {
    return sessionFolder.empty() ? MidiLearn::filePath() : sessionFolder / kLearnFileName;
}

void SessionKeeper::serviceSessionManager() {
    if (!nsm.active()) return;
    nsm.poll();
    NsmClient::Request request;
    while (nsm.nextRequest(request)) {
        switch (request.kind) {
            case NsmClient::RequestKind::Open: {
                std::string refusal;
                if (!prepareSessionFolder(request.folder, refusal)) {
                    SDL_Log("Kelo VA: session folder refused: %s", refusal.c_str());
                    nsm.replyOpen(false, refusal);
                    break;
                }
                writeSession();  // the folder left behind keeps its last state
                sessionFolder = request.folder;
                restoreSession();
                // The folder's mappings when it has them; a new session starts with the current.
                MidiLearn mappings;
                if (mappings.load(midiLearnPath())) {
                    const std::lock_guard<std::mutex> lock(appMutex);
                    learn = mappings;
                }
                learn.keepIn(midiLearnPath());
                SDL_Log("Kelo VA: session folder %s", request.folder.c_str());
                nsm.replyOpen(true, "performance open");
                break;
            }
            case NsmClient::RequestKind::Save: {
                // Saves that came one after another are answered by one write.
                const bool saved = writeSession() && learn.save();
                for (int answer = 0; answer < request.count; ++answer)
                    nsm.replySave(saved, saved ? "saved" : "could not write the session folder");
                break;
            }
            case NsmClient::RequestKind::ShowGui:
                SDL_ShowWindow(window);
                SDL_RaiseWindow(window);
                nsm.reportGui(true);
                break;
            case NsmClient::RequestKind::HideGui:
                SDL_HideWindow(window);
                nsm.reportGui(false);
                break;
        }
    }
}

}  // namespace app
