// Pointer input: SDL's mouse events as the panel's pointer events, through the panel's gestures;
// and the commands they and the panel's keys give, applied to the engine and the interface state.
#include "app/shell/app_panel_view.h"
#include "app/shell/va_app.h"

namespace app {

// Turns one pointer event into panel commands and applies them in the order the gestures gave
// them. The wheel and double-click options are handed over before every event, so a changed
// preference counts from the next event on.
void VaApp::handlePointer(const panel::PointerEvent& event) {
    gestures.setOptions({preferences.knobWheel, preferences.knobDoubleClick});
    panel::PanelCommand commands[panel::PanelGestures::kMaxCommands];
    const int count =
        gestures.handle(event, livePanelView(*this), commands, panel::PanelGestures::kMaxCommands);
    for (int i = 0; i < count; ++i)
        applyPanelCommand(commands[i]);
}

// Applies a command from either source: the gestures in handlePointer, or the key commands in
// handleKeyDown.
void VaApp::applyPanelCommand(const panel::PanelCommand& command) {
    using Kind = panel::PanelCommand::Kind;
    using Button = panel::PanelButton;
    // The control surface is asked first; a command it takes never reaches the switch below.
    if (controls.apply(command)) return;
    switch (command.kind) {
        case Kind::PressButton:
            switch (command.button) {
                case Button::Run:
                    return sequencer.toggleRun();
                case Button::Record:
                    return sequencer.toggleRecord();
                case Button::Clear:
                    return sequencer.pressClear();
                case Button::Length:
                    return sequencer.cycleSequenceLength(true);
                default:  // the header buttons, in their order
                    // The cast relies on the header buttons' values matching the case numbers 0 to
                    // 4 in activateHeaderButton; any other value does nothing there.
                    return activateHeaderButton(static_cast<int>(command.button));
            }
        default:  // the knobs' commands, and a button let go
            return;
        case Kind::PressStatusScreen:
            switch (screenDialog) {
                case panel::ScreenDialog::Patch:
                    // The amount picks the action: 0 goes back a slot, 1 starts naming, anything
                    // else goes forward a slot.
                    if (command.amount == 0) return patches.cyclePatchSlot(-1);
                    if (command.amount == 1) return beginPatchName();
                    return patches.cyclePatchSlot(+1);
                case panel::ScreenDialog::Midi:
                    return midiPorts.cycleMidiInput(true);
                case panel::ScreenDialog::Save:
                    return armPatchAction(PendingAction::Save);
                case panel::ScreenDialog::Load:
                    return armPatchAction(PendingAction::Load);
                case panel::ScreenDialog::Export:
                    return audioExport.toggleAudioExport();
                default:
                    // With the Home dialog up, a press starts naming, which also switches the
                    // dialog to Patch.
                    return beginPatchName();
            }
        case Kind::SelectStep:
            return sequencer.selectSequenceStep(command.step);
        case Kind::ToggleStep:
            return sequencer.toggleSequenceStep(command.step);
        case Kind::TransposeStep:
            return sequencer.adjustSelectedStepPitch(command.amount);
        case Kind::MoveSelection:
            // Only the sign counts, and 0 goes to the previous step; ShowPage below works the same
            // way.
            return command.amount > 0 ? sequencer.selectNextStep() : sequencer.selectPreviousStep();
        case Kind::ShowPage:
            return command.amount > 0 ? sequencer.showNextPage() : sequencer.showPreviousPage();
        case Kind::ClearStep:
            return sequencer.clearSelectedStep();
        case Kind::Phrase:
            return sequencer.phraseCommand(command.fine);
        case Kind::AcceptName:
            patches.acceptName();
            screenDialog = panel::ScreenDialog::Home;
            return;
        case Kind::CancelName:
            patches.cancelName();
            screenDialog = panel::ScreenDialog::Home;
            return;
        case Kind::EraseNameCharacter:
            return patches.eraseNameCharacter();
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
    // The button is compared only after the hit test succeeds, so its starting value never counts
    // as a hit.
    const bool onClear = panel::transportButtonAt(pointer.x, pointer.y, button) &&
                         button == panel::PanelButton::Clear;
    // The deadline itself is already too late: with 5000, a press at 4999 keeps CLEAR armed and
    // one at 5000 disarms it. This has to come before handlePointer, which may pass the press on
    // to pressClear.
    if (sequencer.screen.clearArmed &&
        (!onClear || SDL_GetTicks() >= sequencer.screen.clearDeadline))
        sequencer.screen.clearArmed = false;
    handlePointer(pointer);
}

void VaApp::handleMouseMotion(const SDL_MouseMotionEvent& event) {
    panel::PointerEvent pointer;
    pointer.kind = panel::PointerEvent::Kind::Move;
    logicalMouseEventPosition(event.x, event.y, pointer.x, pointer.y);
    pointer.primaryHeld = (event.state & SDL_BUTTON_LMASK) != 0;
    // Motion matters only during a drag with the left button held; plain hovering stops here.
    if (pointer.primaryHeld && controls.dragActive != 0) handlePointer(pointer);
}

void VaApp::handleMouseUp(const SDL_MouseButtonEvent& event) {
    panel::PointerEvent pointer;
    pointer.kind = panel::PointerEvent::Kind::Up;
    logicalMouseEventPosition(event.x, event.y, pointer.x, pointer.y);
    pointer.button = event.button;
    handlePointer(pointer);
    // Comes after handlePointer, so the gestures see the release before the drag is ended.
    controls.endDrag();  // also a drag begun without a press
}

bool VaApp::pointInCircle(int x, int y, int cx, int cy, int r) const {
    return panel::pointInCircle(x, y, cx, cy, r);
}

// A plain copy, because SDL itself rescales the coordinates in mouse events for a renderer with a
// logical size; converting here would scale them twice.
void VaApp::logicalMouseEventPosition(int x, int y, int& lx, int& ly) const {
    lx = x;
    ly = y;
}

// For positions asked of SDL directly, which are in window coordinates. Results round to the
// nearest pixel: at twice the size with no border, window x 301 gives 150.5 and so 151. Without a
// renderer the position passes unchanged.
void VaApp::windowMousePositionToLogical(int x, int y, int& lx, int& ly) const {
    if (renderer == nullptr) {
        lx = x;
        ly = y;
        return;
    }
    float fx = 0.0f;
    float fy = 0.0f;
    SDL_RenderWindowToLogical(renderer, x, y, &fx, &fy);
    lx = static_cast<int>(std::lround(fx));
    ly = static_cast<int>(std::lround(fy));
}

void VaApp::armPatchAction(PendingAction action) {
    // Until patch memory reports the action done, the dialog stays up, so another press on the
    // status screen repeats the same action.
    if (patches.armPatchAction(action)) screenDialog = panel::ScreenDialog::Home;
}

// Expects logical coordinates, so the caller converts first.
void VaApp::wheelAt(int x, int y, int amount, bool shift) {
    panel::PointerEvent event;
    event.kind = panel::PointerEvent::Kind::Wheel;
    event.x = x;
    event.y = y;
    event.wheel = amount;
    event.shift = shift;
    handlePointer(event);
}

void VaApp::handleMouseWheel(const SDL_MouseWheelEvent& event) {
    sequencer.screen.clearArmed = false;
    int windowX = 0;
    int windowY = 0;
    // The wheel event's own x and y are scroll amounts, so the pointer's position is asked for
    // separately.
    SDL_GetMouseState(&windowX, &windowY);
    int x = 0;
    int y = 0;
    windowMousePositionToLogical(windowX, windowY, x, y);
    // Sideways scrolling counts only when there is no vertical movement: y 0 and x -2 give -2.
    int amount = event.y != 0 ? event.y : event.x;
    // SDL reports a flipped direction when the system reverses scrolling; negating restores the
    // sign, so a flipped 1 becomes -1.
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
    wheelAt(x, y, amount, (SDL_GetModState() & KMOD_SHIFT) != 0);
}

}  // namespace app
