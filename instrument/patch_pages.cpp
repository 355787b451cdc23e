/*
 * Turns presses, typing and save or load results into state changes and a PagesOutcome, from which
 * the front end learns what to say and which page to show. A first press goes through arm; after a
 * confirmed second one the front end does the work and reports back, and slotName is refreshed
 * before answered reads it. Stepping to another slot or starting a name drops a pending
 * confirmation.
 */
#include "instrument/patch_pages.h"

#include "formats/patch_slots.h"
#include "panel/panel_keys.h"

namespace instrument {

int PatchPages::wrapSlot(int slot) {
    // The % operator keeps the sign, hence the addition: with 16 slots, −1 gives −1, then 15, and
    // 16 gives 0.
    return ((slot % formats::kPatchSlots) + formats::kPatchSlots) % formats::kPatchSlots;
}

PagesOutcome PatchPages::arm(panel::PendingAction action, std::uint32_t now) {
    // Only one action can be pending, so pressing Load after Save arms Load and forgets the Save.
    pendingAction = action;
    // The deadline itself is too late: armed at 1000, a press at 5999 confirms and one at 6000
    // arms anew.
    pendingActionDeadline = now + kConfirmWindowMs;
    PagesOutcome outcome;
    outcome.said =
        panel::StatusMessage{action == panel::PendingAction::Save ? "PRESS SAVE AGAIN TO CONFIRM"
                                                                  : "PRESS LOAD AGAIN TO CONFIRM",
                             int(kConfirmWindowMs)};
    outcome.heldUntil = pendingActionDeadline;
    return outcome;
}

PagesOutcome PatchPages::answered(panel::PendingAction action, int slot, bool done) {
    const bool save = action == panel::PendingAction::Save;
    PagesOutcome outcome;
    if (!done) {
        outcome.said =
            panel::StatusMessage{save ? "PATCH SAVE FAILED" : "EMPTY PATCH SLOT", kPatchMessageMs};
        return outcome;
    }
    // The slot shown may have changed before the answer came; then the name on screen belongs to
    // another slot and stays.
    if (!save && slot == patchSlot && !slotName.empty()) patchName = slotName;
    outcome.said =
        panel::StatusMessage{std::string(save ? "PATCH SAVED // SLOT " : "PATCH LOADED // SLOT ") +
                                 std::to_string(slot + 1),
                             kPatchMessageMs};
    return outcome;
}

bool PatchPages::expire(std::uint32_t now) {
    if (pendingAction == panel::PendingAction::None || now < pendingActionDeadline) return false;
    pendingAction = panel::PendingAction::None;
    return true;
}

PagesOutcome PatchPages::beginNaming() {
    namingPatch = true;
    pendingAction = panel::PendingAction::None;
    PagesOutcome outcome;
    outcome.said = panel::StatusMessage{"TYPE PATCH NAME // ENTER TO KEEP", 0};
    outcome.page = panel::ScreenDialog::Patch;
    return outcome;
}

void PatchPages::type(const char* text) {
    if (namingPatch) patchName = panel::typeIntoName(patchName, text);
}

void PatchPages::eraseCharacter() {
    if (!patchName.empty()) patchName.pop_back();
}

PagesOutcome PatchPages::acceptName() {
    if (patchName.empty()) patchName = kNewName;
    namingPatch = false;
    PagesOutcome outcome;
    outcome.said = panel::StatusMessage{"PATCH NAME READY // PRESS SAVE TWICE", kPatchMessageMs};
    outcome.page = panel::ScreenDialog::Home;
    return outcome;
}

PagesOutcome PatchPages::cancelName() {
    namingPatch = false;
    PagesOutcome outcome;
    outcome.page = panel::ScreenDialog::Home;
    return outcome;
}

std::string PatchPages::nameToSave() const {
    // Filtering a copy leaves patchName untouched; a name with no typeable character comes out
    // empty and gets the default.
    const std::string typed = panel::typeIntoName("", patchName.c_str());
    return typed.empty() ? std::string(kNewName) : typed;
}

}  // namespace instrument
