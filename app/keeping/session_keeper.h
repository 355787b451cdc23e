// What the panel holds from one start to the next: the factory performances copied into the
// slots at the first start, the session restored before the audio starts (or slot 1 loaded when
// there is none), the session file kept up to date from the main loop and written at quit; and,
// under a session manager, the performance and the MIDI learn mappings kept in the folder it
// names, written when it asks, the window shown or hidden when it asks.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "app/core/engine_link.h"
#include "app/core/status_line.h"
#include "app/files/session_store.h"
#include "app/keeping/nsm_client.h"
#include "app/keeping/patch_memory.h"
#include "app/midi/midi_learn.h"

namespace app {

class SessionKeeper {
public:
    // appMutex: held while the engine changes from the main loop, as every other UI step is.
    // learn: the mappings a session manager's folder keeps. window: shown and hidden at the
    // manager's request.
    SessionKeeper(PatchMemory& patches, StatusLine& status, std::mutex& appMutex, MidiLearn& learn,
                  SDL_Window*& window);

    // Under a session manager, the performance lives in the folder it named.
    std::filesystem::path sessionPath() const;
    // The session folder's mappings under a session manager, else the user's.
    std::filesystem::path midiLearnPath() const;
    void prepareUserPatches();
    // Restores the session, or loads slot 1 when there is none; before the audio starts, or
    // while it runs at a session manager's open.
    void restoreSession();
    // Once per main-loop pass: keeps the session file up to date.
    void serviceSession();
    void saveSessionAtQuit();
    // Under a session manager: its requests, from the main loop, outside the app mutex.
    void serviceSessionManager();

    NsmClient nsm;  // active when started by a session manager

private:
    bool writeSession();

    PatchMemory& patches;
    StatusLine& status;
    std::mutex& appMutex;
    MidiLearn& learn;
    SDL_Window*& window;
    std::unique_ptr<SessionStore> session;  // made at start-up, or at a session manager's open
    std::unique_ptr<formats::PatchContents> scratch;  // the session as read
    bool sessionWriteFailed = false;
    // Under a session manager, the folder of the last open it granted; empty until one came.
    std::filesystem::path sessionFolder;
};

}  // namespace app
