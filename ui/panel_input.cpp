// Pointer input: SDL's mouse events as the panel's pointer events, through the panel's gestures;
// and the commands they and the panel's keys give, applied to the engine and the interface state.
#include "ui/app_panel_view.h"
#include "ui/va_app.h"

namespace ui {

namespace {

constexpr std::uint32_t kReadoutAfterMoveMs = 3200;
constexpr std::uint32_t kNameReadyMessageMs = 2200;

}  // namespace

// Options are handed over on each event, so a changed wheel or double-click preference takes
// effect with the next one. The gestures finish deciding on the whole batch before its first
// command is applied, and the commands then run in the order they were given; one event can yield
// none, or up to kMaxCommands.
void VaApp::handlePointer(const panel::PointerEvent& event) {
    gestures.setOptions({preferences.knobWheel, preferences.knobDoubleClick});
    panel::PanelCommand commands[panel::PanelGestures::kMaxCommands];
    const int count =
        gestures.handle(event, livePanelView(*this), commands, panel::PanelGestures::kMaxCommands);
    for (int i = 0; i < count; ++i)
        applyPanelCommand(commands[i]);
}

// The meaning of a command's fields depends on its kind: amount is a wheel distance, a direction
// or a zone of the status screen, and fine is a plain flag for Phrase. Each case reads only the
// fields that belong to its kind.
void VaApp::applyPanelCommand(const panel::PanelCommand& command) {
    using Kind = panel::PanelCommand::Kind;
    using Button = panel::PanelButton;
    const KnobAddress& knob = command.knob;
    switch (command.kind) {
        case Kind::TouchParameter:
            beginDrag(knob.section, knob.row, knob.index, command.y, command.value);
            return;
        case Kind::SetParameter:
            setControlValue(knob.section, knob.row, knob.index, command.value, true);
            // Every move pushes the deadline out again, so the readout time runs from the last
            // change, not from the start of the drag.
            readoutUntil = SDL_GetTicks() + kReadoutAfterMoveMs;
            return;
        case Kind::SetTempo:
            engine.setTempo(command.value);
            readoutUntil = SDL_GetTicks() + kReadoutAfterMoveMs;
            return;
        case Kind::ReleaseParameter:
            endDrag();
            return;
        case Kind::TurnParameter:
            turnKnob(knob, command.y, command.amount, command.fine);
            return;
        case Kind::PressButton:
            switch (command.button) {
                case Button::Run:
                    return toggleRun();
                case Button::Record:
                    return toggleRecord();
                case Button::Clear:
                    return pressClear();
                case Button::Length:
                    return cycleSequenceLength(true);
                // The enumerator's value is passed on as the header button's index, so reordering
                // PanelButton or inserting a value among the header buttons changes what they do.
                default:  // the header buttons, in their order
                    return activateHeaderButton(static_cast<int>(command.button));
            }
        // Buttons act when pressed, so letting go has nothing left to do.
        case Kind::ReleaseButton:
            return;
        case Kind::PressStatusScreen:
            // The open dialog decides what a press on the screen means. In dialog 1 amount picks
            // the zone: 0 steps to the previous slot, 1 starts naming, and any other value steps
            // to the next slot.
            switch (screenDialog) {
                case 1:
                    if (command.amount == 0) return cyclePatchSlot(-1);
                    if (command.amount == 1) return beginPatchName();
                    return cyclePatchSlot(+1);
                case 2:
                    return cycleMidiInput(true);
                case 3:
                    // Goes through the same two-press confirmation as loading: the first press
                    // only arms the action, and a second within its time window carries it out.
                    return armPatchAction(PendingAction::Save);
                case 4:
                    return armPatchAction(PendingAction::Load);
                case 5:
                    return toggleAudioExport();
                default:
                    return beginPatchName();
            }
        case Kind::SelectStep:
            return selectSequenceStep(command.step);
        case Kind::ToggleStep:
            return toggleSequenceStep(command.step);
        case Kind::TransposeStep:
            return adjustSelectedStepPitch(command.amount);
        case Kind::MoveSelection:
            return command.amount > 0 ? selectNextStep() : selectPreviousStep();
        case Kind::ShowPage:
            return command.amount > 0 ? showNextPage() : showPreviousPage();
        case Kind::ClearStep:
            return clearSelectedStep();
        case Kind::Phrase:
            return phraseCommand(command.fine);
        case Kind::AcceptName:
            // An empty name is replaced before naming ends. Accepting changes only the name in
            // memory; the slot's file is written by the save that follows.
            if (patchName.empty()) patchName = "INIT VA";
            namingPatch = false;
            screenDialog = 0;
            SDL_StopTextInput();
            postStatus("PATCH NAME READY // PRESS SAVE TWICE", kNameReadyMessageMs);
            return;
        case Kind::CancelName:
            namingPatch = false;
            screenDialog = 0;
            SDL_StopTextInput();
            return;
        case Kind::EraseNameCharacter:
            // Calling pop_back on an empty string is undefined, hence the test.
            if (!patchName.empty()) patchName.pop_back();
            return;
    }
}

void VaApp::handleMouseDown(const SDL_MouseButtonEvent& event) {
    if (event.button != SDL_BUTTON_LEFT) return;
    panel::PointerEvent pointer;
    pointer.kind = panel::PointerEvent::Kind::Down;
    logicalMouseEventPosition(event.x, event.y, pointer.x, pointer.y);
    pointer.button = 1;
    pointer.clicks = event.clicks;
    // Any press but a timely second one on CLEAR disarms the clear safety.
    panel::PanelButton button = panel::PanelButton::Patch;
    const bool onClear = panel::transportButtonAt(pointer.x, pointer.y, button) &&
                         button == panel::PanelButton::Clear;
    // This must come before handlePointer, whose commands may reach pressClear: a second press at
    // or after the deadline then finds the safety already off and counts as a first one.
    if (clearArmed && (!onClear || SDL_GetTicks() >= clearDeadline)) clearArmed = false;
    handlePointer(pointer);
}

void VaApp::handleMouseMotion(const SDL_MouseMotionEvent& event) {
    panel::PointerEvent pointer;
    pointer.kind = panel::PointerEvent::Kind::Move;
    logicalMouseEventPosition(event.x, event.y, pointer.x, pointer.y);
    pointer.primaryHeld = (event.state & SDL_BUTTON_LMASK) != 0;
    // Moves matter only during a drag with the left button held; plain hovering never reaches the
    // gestures.
    if (pointer.primaryHeld && dragActive != 0) handlePointer(pointer);
}

void VaApp::handleMouseUp(const SDL_MouseButtonEvent& event) {
    panel::PointerEvent pointer;
    pointer.kind = panel::PointerEvent::Kind::Up;
    logicalMouseEventPosition(event.x, event.y, pointer.x, pointer.y);
    pointer.button = event.button;
    handlePointer(pointer);
    // The gestures may already have ended the drag through ReleaseParameter, so endDrag has to
    // tolerate being called with none in progress.
    endDrag();  // also a drag begun without a press
}

void VaApp::handleMouseWheel(const SDL_MouseWheelEvent& event) {
    clearArmed = false;
    int windowX = 0;
    int windowY = 0;
    // The wheel event's x and y are scroll distances, so the pointer's position is asked for
    // separately and then converted from window to panel coordinates.
    SDL_GetMouseState(&windowX, &windowY);
    int x = 0;
    int y = 0;
    windowMousePositionToLogical(windowX, windowY, x, y);
    // Vertical scrolling wins; the horizontal distance counts only when there is no vertical one.
    // A flipped direction is undone next, so y = -2 on a flipped wheel becomes 2.
    int amount = event.y != 0 ? event.y : event.x;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
    wheelAt(x, y, amount, (SDL_GetModState() & KMOD_SHIFT) != 0);
}

}  // namespace ui
