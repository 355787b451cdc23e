// The editor's events, port updates and drawing.
#include "lv2/ui/kelo_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lv2/ui/panel_frame.h"
#include "lv2/ui/report_reader.h"
#include "plugin/port_table.h"

namespace editor {

namespace {

constexpr const char* kStatus = "KELO VA // PLAYING IN THE HOST";
constexpr const char* kExportNote = "EXPORT // RECORD THE TRACK IN THE HOST";
constexpr auto kExportNoteTime = std::chrono::seconds(4);

}  // namespace

KeloEditor::KeloEditor(LV2UI_Write_Function write, LV2UI_Controller controller,
                       const HostFeatures& features)
    : urids(features.map), host(write, controller, features.touch, urids) {
    // A rate outside 1000 to 1,000,000 is ignored and the state keeps the one it had. NaN and 0
    // fail the test too, so lround never sees a value it cannot turn into an int.
    if (features.sampleRate >= 1000.0f && features.sampleRate <= 1e6f)
        state.sampleRate = int(std::lround(features.sampleRate));
}

// The window has to exist before the host is asked to make room for it. If it cannot be opened,
// the method returns false before anything is sent to the host or the plugin.
bool KeloEditor::open(const HostFeatures& features) {
    if (!canvas.open(reinterpret_cast<unsigned long>(features.parent), kDefaultWidth,
                     kDefaultHeight))
        return false;
    if (features.resize != nullptr && features.resize->ui_resize != nullptr)
        features.resize->ui_resize(features.resize->handle, kDefaultWidth, kDefaultHeight);
    // Control ports arrive from the host; what the plugin plays after a restore comes from it.
    host.requestReport();
    return true;
}

// Takes in both ways a value can arrive: a plain float for a control port, or a report from the
// plugin as an atom on the notify port. Either way it only updates state and sets changed; the
// drawing waits for idle.
void KeloEditor::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                           const void* buffer) {
    if (buffer == nullptr) return;
    if (format == 0) {
        if (size != sizeof(float)) return;
        float value;
        std::memcpy(&value, buffer, sizeof value);
        // Infinities and NaN are dropped here, because the conversion to int for the pattern below
        // would be undefined for them.
        if (!std::isfinite(value)) return;
        const int parameter = parameterOfPort(port);
        if (parameter >= 0) {
            // The held knob follows the pointer, not the echo of its own writes.
            if (parameter != heldParameter && state.values[parameter] != value) {
                state.values[parameter] = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
                changed = true;
            }
        } else if (port == plugin::kSequencerRunPort) {
            // The comparison comes before the assignment, and |= keeps a redraw that an earlier
            // event has already asked for.
            changed |= state.running != (value >= 0.5f);
            state.running = value >= 0.5f;
        } else if (port == plugin::kPatternPort) {
            changed |= state.pattern != int(value);
            state.pattern = int(value);
        }
        return;
    }
    if (format != urids.eventTransfer || port != plugin::kNotifyPort) return;
    changed |= applyReport(urids, buffer, size, heldParameter, state);
}

// One turn of the editor, called by the host: handle the waiting X events, draw if something
// changed, then show the result. It returns 1 once the window is gone, which tells the host to
// stop calling.
int KeloEditor::idle() {
    Display* display = canvas.display();
    // closed is tested first on each round, so no more events are read after the one that reports
    // the window destroyed.
    while (!closed && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
    if (closed) return 1;
    // The note has no timer of its own; it goes at the first idle after its time is up.
    if (exportNoteShown && std::chrono::steady_clock::now() >= exportNoteUntil) {
        exportNoteShown = false;
        changed = true;
    }
    // Drawing sets exposed, so a new frame is presented just below, while an Expose event alone
    // presents the last frame without drawing it again. With no renderer, changed stays set and
    // the drawing is tried at a later idle.
    if (changed && canvas.renderer() != nullptr) {
        drawFrame(canvas.renderer(), state,
                  {exportNoteShown ? kExportNote : kStatus, heldParameter});
        changed = false;
        exposed = true;
    }
    if (exposed) {
        canvas.present();
        exposed = false;
    }
    return 0;
}

// A nonzero return refuses the size. A redraw is asked for only if fitTo reports that the canvas
// changed.
int KeloEditor::resize(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    canvas.resizeWindow(width, height);
    if (canvas.fitTo(width, height)) changed = true;
    return 0;
}

void KeloEditor::handle(const XEvent& event) {
    int x = 0;
    int y = 0;
    switch (event.type) {
        case Expose:
            exposed = true;
            break;
        case DestroyNotify:
            // Notices about other windows are ignored. For its own, the canvas has to forget the
            // window, which no longer exists and must not be used or destroyed again.
            if (event.xdestroywindow.window == canvas.window()) {
                canvas.forgetWindow();
                closed = true;
            }
            break;
        case ConfigureNotify:
            if (canvas.fitTo(event.xconfigure.width, event.xconfigure.height)) changed = true;
            break;
        case ButtonPress:
        case ButtonRelease:
            // Buttons other than the first do nothing, and that includes the wheel, which X
            // reports as buttons 4 and upwards.
            if (event.xbutton.button != Button1) break;
            canvas.toLogical(event.xbutton.x, event.xbutton.y, x, y);
            {
                panel::PointerEvent pointer;
                pointer.kind = event.type == ButtonPress ? panel::PointerEvent::Kind::Down
                                                         : panel::PointerEvent::Kind::Up;
                pointer.x = x;
                pointer.y = y;
                pointer.shift = (event.xbutton.state & ShiftMask) != 0;
                pointer.ctrl = (event.xbutton.state & ControlMask) != 0;
                point(pointer);
            }
            break;
        case MotionNotify:
            canvas.toLogical(event.xmotion.x, event.xmotion.y, x, y);
            {
                panel::PointerEvent pointer;
                pointer.kind = panel::PointerEvent::Kind::Move;
                pointer.x = x;
                pointer.y = y;
                // Tells a drag from a mere hover, since both arrive as Move.
                pointer.primaryHeld = (event.xmotion.state & Button1Mask) != 0;
                point(pointer);
            }
            break;
        default:
            break;
    }
}

// Builds the view from the same state and status text as the drawing, so a pointer is matched
// against the panel as shown. The gestures produce all their commands from that one view before
// the first is applied, in order.
void KeloEditor::point(const panel::PointerEvent& event) {
    panel::PanelCommand commands[panel::PanelGestures::kMaxCommands];
    const panel::PanelView view =
        panelView(state, {exportNoteShown ? kExportNote : kStatus, heldParameter});
    const int count = gestures.handle(event, view, commands, panel::PanelGestures::kMaxCommands);
    for (int i = 0; i < count; ++i)
        apply(commands[i]);
}

// Knobs turn the plugin's controls; EXPORT says where recording is done. The other buttons, the
// steps and the tempo need the plugin's sequencer, which these ports do not reach yet.
void KeloEditor::apply(const panel::PanelCommand& command) {
    const int parameter = audio::parameterIndex(command.parameter);
    using Kind = panel::PanelCommand::Kind;
    switch (command.kind) {
        case Kind::TouchParameter:
            if (parameter < 0) break;
            // While this is set, portEvent leaves the parameter alone, so late echoes cannot pull
            // the knob back from the pointer.
            heldParameter = parameter;
            host.touch(parameter, true);
            changed = true;  // the readout shows the knob held
            break;
        case Kind::SetParameter:
            if (parameter < 0) break;
            // The clamped value is both kept and sent, so the panel and the plugin agree: a
            // command of 1.3 becomes 1.0 for both.
            state.values[parameter] = std::clamp(command.value, 0.0f, 1.0f);
            host.setParameter(parameter, state.values[parameter]);
            changed = true;
            break;
        case Kind::ReleaseParameter:
            if (parameter >= 0) host.touch(parameter, false);
            // Cleared even when the command names no parameter, because a hold left behind would
            // go on blocking the host's updates for that knob.
            heldParameter = -1;
            changed = true;  // the readout gives way to the status again
            break;
        case Kind::PressButton:
            if (command.button == panel::PanelButton::Export) showExportNote();
            break;
        default:
            break;
    }
}

// Pressing EXPORT again while the note is up starts its four seconds anew. The steady clock keeps
// that time right when the system clock is set.
void KeloEditor::showExportNote() {
    exportNoteShown = true;
    exportNoteUntil = std::chrono::steady_clock::now() + kExportNoteTime;
    changed = true;
}

}  // namespace editor
