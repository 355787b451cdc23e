// The status screen's patch pages in the editor, by the instrument's rules
// (instrument/patch_pages.h), on the 16 slots of the program's patch folder; MIDI shows the host
// as the input. A confirmed save or load becomes a request for the plugin, which does the file
// work away from its playing thread and answers; the editor only reads the slots' names.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/patch_pages.h"
#include "panel/panel_gestures.h"
#include "panel/panel_view.h"
#include "panel/screen_dialog.h"
#include "panel/sequence_messages.h"
#include "plugin/slot_request.h"

namespace editor {

class PatchPages {
public:
    using Clock = std::chrono::steady_clock;

    // The program's patch folder (as the environment names it at each look), or the given one.
    PatchPages() = default;
    explicit PatchPages(std::filesystem::path folder);

    // Takes a command of the header buttons PATCH, MIDI, SAVE and LOAD, of the status screen and
    // of the name entry; false for any other. What the status screen is to say goes into said.
    bool apply(const panel::PanelCommand& command, Clock::time_point now,
               panel::StatusMessage& said);
    // Text typed while the name is entered: printable ASCII only, up to 22 bytes.
    void type(const char* text);
    // An armed save or load not confirmed in time is forgotten; true when one was.
    bool expire(Clock::time_point now);
    // The plugin's answer to a request.
    void answer(const plugin::SlotResult& result, panel::StatusMessage& said);
    // The name of the performance the plugin plays, as it tells it: the name a save goes under
    // from now on, unless the player is typing one. True when the pages show something new.
    bool followPlaying(std::string_view playing);

    // The pages' part of the panel's view.
    void show(panel::PanelView& view) const;
    bool naming() const { return pages.namingPatch; }

    // The requests made, oldest first, until taken.
    const std::vector<plugin::SlotRequest>& requests() const { return pending; }
    void clearRequests() { pending.clear(); }

private:
    // A confirmed save or load becomes a request.
    void carry(const instrument::PagesOutcome& outcome, panel::StatusMessage& said);
    std::string storedName(int slot) const;

    std::filesystem::path folder;  // empty: the program's
    panel::ScreenDialog screen = panel::ScreenDialog::Home;
    instrument::PatchPages pages;
    std::string followed = instrument::PatchPages::kNewName;  // the plugin's name as last told
    std::vector<plugin::SlotRequest> pending;
};

}  // namespace editor
