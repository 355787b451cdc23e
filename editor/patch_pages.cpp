#include "editor/patch_pages.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "formats/patch_file.h"
#include "formats/patch_slots.h"
#include "panel/panel_keys.h"

namespace editor {

namespace {

// The pages' clock: the steady clock's milliseconds.
std::uint32_t ticks(PatchPages::Clock::time_point now) {
    return std::uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

}  // namespace

PatchPages::PatchPages(std::filesystem::path folder) : folder(std::move(folder)) {}

std::string PatchPages::storedName(int which) const {
    const std::filesystem::path slots =
        folder.empty() ? formats::userDataFolder("Patches") : folder;
    if (slots.empty()) return {};
    return formats::readPatchNameFromFile(slots / formats::slotFileName(which));
}

bool PatchPages::followPlaying(std::string_view playing) {
    if (playing == followed) return false;
    followed = playing;
    if (pages.namingPatch) return false;
    // A name from the plugin may hold anything: it shows as one the entry could have typed.
    const std::string typed = panel::typeIntoName("", followed.c_str());
    if (typed.empty() || typed == pages.patchName) return false;
    pages.patchName = typed;
    return true;
}

void PatchPages::carry(const instrument::PagesOutcome& outcome, panel::StatusMessage& said) {
    if (outcome.said) said = *outcome.said;
    if (outcome.page) screen = *outcome.page;
    if (outcome.confirmed == panel::PendingAction::None) return;
    plugin::SlotRequest request;
    request.kind = outcome.confirmed == panel::PendingAction::Save
                       ? plugin::SlotRequest::Kind::Save
                       : plugin::SlotRequest::Kind::Load;
    request.slot = pages.patchSlot;
    const std::string saved = pages.nameToSave();
    std::memcpy(request.name, saved.data(), std::min(saved.size(), plugin::kMaxSlotNameBytes));
    pending.push_back(request);
}

bool PatchPages::apply(const panel::PanelCommand& command, Clock::time_point now,
                       panel::StatusMessage& said) {
    using Kind = panel::PanelCommand::Kind;
    using Button = panel::PanelButton;
    using Action = panel::PendingAction;
    const auto stored = [this](int slot) { return storedName(slot); };
    const auto press = [&](Action action) {
        screen = action == Action::Save ? panel::ScreenDialog::Save : panel::ScreenDialog::Load;
        carry(pages.press(action, ticks(now), stored), said);
    };
    switch (command.kind) {
        case Kind::PressButton:
            switch (command.button) {
                case Button::Patch:
                    carry(pages.cycleSlot(-1, stored), said);
                    return true;
                case Button::Midi:
                    screen = panel::ScreenDialog::Midi;
                    return true;
                case Button::Save:
                    press(Action::Save);
                    return true;
                case Button::Load:
                    press(Action::Load);
                    return true;
                default:
                    return false;
            }
        case Kind::PressStatusScreen:
            switch (screen) {
                case panel::ScreenDialog::Patch:
                    if (command.amount == 1) {
                        carry(pages.beginNaming(), said);
                    } else {
                        carry(pages.cycleSlot(command.amount == 0 ? -1 : +1, stored), said);
                    }
                    return true;
                case panel::ScreenDialog::Midi:
                    return true;  // the host's MIDI is the only input
                case panel::ScreenDialog::Save:
                    press(Action::Save);
                    return true;
                case panel::ScreenDialog::Load:
                    press(Action::Load);
                    return true;
                default:
                    carry(pages.beginNaming(), said);
                    return true;
            }
        case Kind::AcceptName:
            carry(pages.acceptName(), said);
            return true;
        case Kind::CancelName:
            carry(pages.cancelName(), said);
            return true;
        case Kind::EraseNameCharacter:
            pages.eraseCharacter();
            return true;
        default:
            return false;
    }
}

void PatchPages::type(const char* text) {
    pages.type(text);
}

bool PatchPages::expire(Clock::time_point now) {
    return pages.expire(ticks(now));
}

void PatchPages::answer(const plugin::SlotResult& result, panel::StatusMessage& said) {
    const bool save = result.kind == plugin::SlotRequest::Kind::Save;
    const instrument::PagesOutcome outcome =
        pages.answer(save ? panel::PendingAction::Save : panel::PendingAction::Load, result.slot,
                     result.done, [this](int slot) { return storedName(slot); });
    if (outcome.said) said = *outcome.said;
}

void PatchPages::show(panel::PanelView& view) const {
    view.screenDialog = screen;
    view.patchSlot = pages.patchSlot;
    view.patchName = pages.patchName;
    view.savedPatchName = pages.slotName;
    view.namingPatch = pages.namingPatch;
    view.pendingAction = pages.pendingAction;
}

}  // namespace editor
