// The 16 patch slots in the program: the status screen's patch pages by the instrument's rules
// (instrument/patch_pages.h), and the file work they ask for: where the slots' files live,
// previewing a slot's name, writing a slot without ever losing the file it held before, reading
// one back. File work happens with the main loop's hold on the app mutex let go, so the audio
// never waits on the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "app/controls/edit_history.h"
#include "app/core/engine_link.h"
#include "app/core/status_line.h"
#include "app/keeping/slot_names.h"
#include "formats/patch_file.h"
#include "instrument/patch_pages.h"
#include "panel/panel_gestures.h"

namespace app {

class PatchMemory {
public:
    using PendingAction = panel::PendingAction;

    // appLock: the main loop's hold on the app mutex while a handler runs (null otherwise).
    // history: a load is one edit, undone as any other.
    PatchMemory(EngineLink& engine, StatusLine& status, EditHistory& history,
                std::unique_lock<std::mutex>*& appLock);

    std::filesystem::path patchDirectory() const;
    std::filesystem::path patchPath(int slot) const;
    std::string savedPatchName(int slot) const;
    // The name stored in a slot as last read; refreshed when the slot is chosen or saved.
    const std::string& previewPatchName(int slot);
    void cyclePatchSlot(int delta);
    bool savePatch();
    bool loadPatch();
    // The first press arms the action, a second one within the window does it; true once done.
    bool armPatchAction(PendingAction action);
    // An armed action not confirmed in time is forgotten.
    void expirePendingAction(std::uint32_t now);

    int slot() const { return pages.patchSlot; }
    // The performance as it plays, under the name the next save gives.
    bool capture(formats::PatchContents& into);
    // A performance restored from elsewhere (the session) plays as the given slot's.
    void takeRestored(const formats::PatchContents& contents, int slot);
    // Slot 1 when it holds a performance; otherwise the panel keeps its defaults and its
    // default name, so the screen never names a performance that is not playing.
    void loadFirstSlot();

    // Typing the name the next save gives.
    void beginNaming();
    void typeIntoName(const char* text);
    void eraseNameCharacter();
    void acceptName();
    void cancelName();

    // The slot chosen, the name the next save gives, the name entry and the armed action.
    instrument::PatchPages pages;
    SlotNames slotNames;

private:
    // What a slot holds, read from its file now.
    std::string freshName(int slot);
    void carry(const instrument::PagesOutcome& outcome);

    EngineLink& engine;
    StatusLine& status;
    EditHistory& history;
    std::unique_lock<std::mutex>*& appLock;
    // Where a patch is read into or copied for writing, so that no file work needs the engine.
    std::unique_ptr<formats::PatchContents> scratch;
};

}  // namespace app
