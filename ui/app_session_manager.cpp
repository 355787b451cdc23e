// The program under a session manager: the performance and the MIDI learn mappings are kept in
// the folder the manager names, written when it asks, and the window is shown or hidden when it
// asks. Worked through from the main loop, outside the app mutex.
#include <system_error>

#include "formats/patch_file.h"
#include "ui/va_app.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLearnFileName = "midi-learn.txt";

}  // namespace

fs::path VaApp::midiLearnPath() const {
    return nsm.folder().empty() ? MidiLearn::filePath() : nsm.folder() / kLearnFileName;
}

void VaApp::serviceSessionManager() {
    if (!nsm.active()) return;
    nsm.poll();
    // The panel captured under the lock, written without it.
    const auto writeSession = [this] {
        if (!session) return false;
        int slot = 0;
        {
            const std::lock_guard<std::mutex> lock(appMutex);
            if (!engine.capturePatch(patchName, session->captureBuffer())) return false;
            slot = patchSlot;
        }
        return session->writeFinal(slot);
    };
    NsmClient::Request request;
    while (nsm.nextRequest(request)) {
        switch (request.kind) {
            case NsmClient::RequestKind::Open: {
                std::error_code error;
                fs::create_directories(request.folder, error);
                if (!fs::is_directory(request.folder, error)) {
                    nsm.replyOpen(false, "cannot make the folder " + request.folder.string());
                    break;
                }
                writeSession();  // the folder left behind keeps its last state
                restoreSession();
                // The folder's mappings when it has them; a new session starts with the current.
                MidiLearn mappings;
                if (mappings.load(midiLearnPath())) {
                    const std::lock_guard<std::mutex> lock(appMutex);
                    midiLearn = mappings;
                }
                SDL_Log("Kelo VA: session folder %s", request.folder.c_str());
                nsm.replyOpen(true, "performance open");
                break;
            }
            case NsmClient::RequestKind::Save: {
                const bool saved = writeSession() && midiLearn.save(midiLearnPath());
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

}  // namespace ui
