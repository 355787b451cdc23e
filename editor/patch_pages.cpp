/*
 * Turns header buttons, screen presses and typed text into a chosen slot, a name and, after a
 * second press, a queued request. apply routes each command; both save and load go through arm,
 * which alone queues requests, and answer later reports how one went. The shown page, slot, name
 * and armed action are shared by these methods, and show copies them into the view. expire must be
 * called as time passes for an unconfirmed action to disappear from the view, though arm checks
 * the deadline itself.
 */
#include "editor/patch_pages.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "formats/patch_file.h"
#include "formats/patch_slots.h"
#include "panel/panel_keys.h"

namespace editor {

namespace {

// Serves as both the time allowed for the second press and the time its prompt shows, so the two
// end together.
constexpr auto kConfirmWindow = std::chrono::milliseconds(5000);
constexpr int kPatchMessageMs = 2200;

// Slots count from 0 inside and from 1 on the screen: slot 0 reads "SLOT 1".
std::string slotWords(int slot) {
    return "SLOT " + std::to_string(slot + 1);
}

}  // namespace

PatchPages::PatchPages(std::filesystem::path folder) : folder(std::move(folder)) {}

// Looks up the folder and reads the file at every call, so a file changed meanwhile is seen. Empty
// when there is no folder; cycleSlot and answer take empty to mean no stored name.
std::string PatchPages::storedName(int which) const {
    const std::filesystem::path slots =
        folder.empty() ? formats::userDataFolder("Patches") : folder;
    if (slots.empty()) return {};
    return formats::readPatchNameFromFile(slots / formats::slotFileName(which));
}

// Compares with the name last told, not the one shown, so a repeated report doesn't overwrite what
// the player typed since. A name told during typing is remembered but not applied, then or at its
// next repeat.
bool PatchPages::followPlaying(std::string_view playing) {
    if (playing == followed) return false;
    followed = playing;
    if (namingPatch) return false;
    // A name from the plugin may hold anything: it shows as one the entry could have typed.
    const std::string typed = panel::typeIntoName("", followed.c_str());
    if (typed.empty() || typed == name) return false;
    name = typed;
    return true;
}

void PatchPages::cycleSlot(int delta) {
    // Adding the slot count first keeps the remainder from going negative: with 16 slots, -1 from
    // slot 0 gives 15 % 16 = 15.
    slot = (slot + delta + formats::kPatchSlots) % formats::kPatchSlots;
    slotName = storedName(slot);
    // A slot without a name offers its number as one: slot 2 gives "INIT VA 3".
    name = slotName.empty() ? "INIT VA " + std::to_string(slot + 1) : slotName;
    // A confirmation begun for the previous slot must not carry over to this one.
    armed = panel::PendingAction::None;
}

// The screen prompts for the name itself while it is typed.
void PatchPages::beginNaming() {
    screen = panel::ScreenDialog::Patch;
    namingPatch = true;
    armed = panel::PendingAction::None;
}

// True only when this press confirms the action and a request was queued; the callers then return
// to the home page.
bool PatchPages::arm(panel::PendingAction action, Clock::time_point now,
                     panel::StatusMessage& said) {
    const bool save = action == panel::PendingAction::Save;
    // A first press, a change from save to load or back, and a late press all start a new wait.
    // Armed at 0 ms, a press at 4999 confirms; one at 5000 arms again.
    if (armed != action || now >= deadline) {
        // The load page shows what the slot holds now.
        if (!save) slotName = storedName(slot);
        armed = action;
        deadline = now + kConfirmWindow;
        said = {save ? "PRESS SAVE AGAIN TO CONFIRM" : "PRESS LOAD AGAIN TO CONFIRM",
                int(kConfirmWindow.count())};
        return false;
    }
    plugin::SlotRequest request;
    request.kind = save ? plugin::SlotRequest::Kind::Save : plugin::SlotRequest::Kind::Load;
    request.slot = slot;
    // A name as typed is one already; one a slot's file gave may hold anything.
    std::string saved = panel::typeIntoName("", name.c_str());
    if (saved.empty()) saved = "INIT VA";
    std::memcpy(request.name, saved.data(), std::min(saved.size(), plugin::kMaxSlotNameBytes));
    // Only queued here: the outcome isn't known until answer is called.
    pending.push_back(request);
    armed = panel::PendingAction::None;
    return true;
}

bool PatchPages::apply(const panel::PanelCommand& command, Clock::time_point now,
                       panel::StatusMessage& said) {
    using Kind = panel::PanelCommand::Kind;
    using Button = panel::PanelButton;
    switch (command.kind) {
        case Kind::PressButton:
            switch (command.button) {
                case Button::Patch:
                    screen = panel::ScreenDialog::Patch;
                    // The button steps back a slot at each press, even the one that opens the
                    // page.
                    cycleSlot(-1);
                    return true;
                case Button::Midi:
                    screen = panel::ScreenDialog::Midi;
                    return true;
                case Button::Save:
                    screen = panel::ScreenDialog::Save;
                    if (arm(panel::PendingAction::Save, now, said))
                        screen = panel::ScreenDialog::Home;
                    return true;
                case Button::Load:
                    screen = panel::ScreenDialog::Load;
                    if (arm(panel::PendingAction::Load, now, said))
                        screen = panel::ScreenDialog::Home;
                    return true;
                default:
                    return false;
            }
        case Kind::PressStatusScreen:
            switch (screen) {
                case panel::ScreenDialog::Patch:
                    // The amount tells which part was pressed: 1 the name, 0 the previous slot,
                    // anything else the next.
                    if (command.amount == 1) {
                        beginNaming();
                    } else {
                        cycleSlot(command.amount == 0 ? -1 : +1);
                    }
                    return true;
                case panel::ScreenDialog::Midi:
                    return true;  // the host's MIDI is the only input
                case panel::ScreenDialog::Save:
                    if (arm(panel::PendingAction::Save, now, said))
                        screen = panel::ScreenDialog::Home;
                    return true;
                case panel::ScreenDialog::Load:
                    if (arm(panel::PendingAction::Load, now, said))
                        screen = panel::ScreenDialog::Home;
                    return true;
                default:
                    beginNaming();
                    return true;
            }
        case Kind::AcceptName:
            // Accepting changes only the name held here; no file or request is touched until a
            // save is confirmed.
            if (name.empty()) name = "INIT VA";
            namingPatch = false;
            screen = panel::ScreenDialog::Home;
            said = {"NAME READY // PRESS SAVE TWICE", kPatchMessageMs};
            return true;
        case Kind::CancelName:
            namingPatch = false;
            screen = panel::ScreenDialog::Home;
            return true;
        case Kind::EraseNameCharacter:
            // pop_back on an empty string is undefined, hence the test.
            if (!name.empty()) name.pop_back();
            return true;
        default:
            return false;
    }
}

void PatchPages::type(const char* text) {
    if (namingPatch) name = panel::typeIntoName(name, text);
}

bool PatchPages::expire(Clock::time_point now) {
    // The same boundary as in arm: at the deadline itself the action has lapsed.
    if (armed == panel::PendingAction::None || now < deadline) return false;
    armed = panel::PendingAction::None;
    return true;
}

void PatchPages::answer(const plugin::SlotResult& result, panel::StatusMessage& said) {
    const bool save = result.kind == plugin::SlotRequest::Kind::Save;
    // The player may have moved to another slot since the request; that slot's name must then
    // stay.
    if (result.slot == slot) slotName = storedName(slot);
    if (!result.done) {
        said = {save ? "PATCH SAVE FAILED" : "EMPTY PATCH SLOT", kPatchMessageMs};
        return;
    }
    if (!save && result.slot == slot && !slotName.empty()) name = slotName;
    said = {std::string(save ? "PATCH SAVED // " : "PATCH LOADED // ") + slotWords(result.slot),
            kPatchMessageMs};
}

void PatchPages::show(panel::PanelView& view) const {
    view.screenDialog = screen;
    view.patchSlot = slot;
    view.patchName = name;
    view.savedPatchName = slotName;
    view.namingPatch = namingPatch;
    view.pendingAction = armed;
}

}  // namespace editor
