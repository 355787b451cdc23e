// The status screen's patch pages, the same in the program and in every plugin's editor: PATCH
// steps through the 16 slots and shows the name each holds, and the name the next save gives
// becomes it ("INIT VA n" for an empty slot); SAVE and LOAD ask for a second press within five
// seconds; the patch page's centre (or a touch on the home page) starts typing the name, which
// Enter keeps and Escape drops. The pages keep only their state; the front end reads the slots'
// names, does a confirmed save or load its own way and tells the pages how it went. Time is the
// front end's millisecond tick, passed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "panel/panel_gestures.h"
#include "panel/screen_dialog.h"
#include "panel/sequence_messages.h"

namespace instrument {

struct PagesOutcome {
    std::optional<panel::StatusMessage> said;
    std::uint32_t heldUntil = 0;  // the message is held until this tick rather than for a time
    // Save or Load after a second press in time: the front end saves or loads patchSlot now, and
    // answers how it went.
    panel::PendingAction confirmed = panel::PendingAction::None;
    // The page the status screen shows from now on, when it changes.
    std::optional<panel::ScreenDialog> page;
};

class PatchPages {
public:
    static constexpr std::uint32_t kConfirmWindowMs = 5000;
    static constexpr int kPatchMessageMs = 2200;
    static constexpr const char* kNewName = "INIT VA";

    std::int32_t patchSlot = 0;
    std::string patchName = kNewName;  // the name the next save gives
    std::string slotName;              // the name stored in the slot shown; empty if none
    bool namingPatch = false;
    panel::PendingAction pendingAction = panel::PendingAction::None;
    std::uint32_t pendingActionDeadline = 0;

    // Steps delta slots on; storedName(slot) reads the name a slot holds (empty for none).
    template <typename StoredName>
    PagesOutcome cycleSlot(int delta, StoredName&& storedName) {
        patchSlot = wrapSlot(patchSlot + delta);
        slotName = storedName(patchSlot);
        patchName = slotName.empty() ? std::string(kNewName) + " " + std::to_string(patchSlot + 1)
                                     : slotName;
        pendingAction = panel::PendingAction::None;
        PagesOutcome outcome;
        outcome.page = panel::ScreenDialog::Patch;
        return outcome;
    }

    // The first press arms the action (the load page reads the slot's name anew), a second
    // one before the deadline confirms it; the screen goes home once it is confirmed.
    template <typename StoredName>
    PagesOutcome press(panel::PendingAction action, std::uint32_t now, StoredName&& storedName) {
        if (pendingAction != action || now >= pendingActionDeadline) {
            if (action == panel::PendingAction::Load) slotName = storedName(patchSlot);
            return arm(action, now);
        }
        pendingAction = panel::PendingAction::None;
        PagesOutcome outcome;
        outcome.confirmed = action;
        outcome.page = panel::ScreenDialog::Home;
        return outcome;
    }
    // How a confirmed save or load of `slot` went; storedName reads what the slot holds now.
    template <typename StoredName>
    PagesOutcome answer(panel::PendingAction action, int slot, bool done, StoredName&& storedName) {
        if (slot == patchSlot) slotName = storedName(slot);
        return answered(action, slot, done);
    }
    // An armed action not confirmed in time is forgotten; true when one was.
    bool expire(std::uint32_t now);

    // The name entry.
    PagesOutcome beginNaming();
    // Printable ASCII only (every byte of a multi-byte character is dropped), up to 22 bytes.
    void type(const char* text);
    void eraseCharacter();
    PagesOutcome acceptName();
    PagesOutcome cancelName();

    // The name a save gives, as the entry could have typed it: the front end's own name (a
    // slot's file, a plugin's report) may hold anything.
    std::string nameToSave() const;

private:
    static int wrapSlot(int slot);
    PagesOutcome arm(panel::PendingAction action, std::uint32_t now);
    PagesOutcome answered(panel::PendingAction action, int slot, bool done);
};

}  // namespace instrument
