// The editor's events, its knob edits and its drawing.
#include "editor/editor_core.h"

#include <algorithm>

#include "editor/panel_frame.h"

namespace editor {

namespace {

constexpr const char* kStatus = "KELO VA // PLAYING IN THE HOST";
constexpr const char* kExportNote = "EXPORT // RECORD THE TRACK IN THE HOST";
constexpr auto kExportNoteTime = std::chrono::seconds(4);

}  // namespace

EditorCore::EditorCore() {
    // A drag brings a few edits per event; room for them without growing while the host waits.
    pending.reserve(64);
}

bool EditorCore::open(unsigned long parent, int width, int height) {
    return canvas.open(parent, width, height);
}

int EditorCore::connectionFd() const {
    return canvas.display() != nullptr ? ConnectionNumber(canvas.display()) : -1;
}

void EditorCore::showValue(int parameter, float value) {
    if (parameter < 0 || parameter >= audio::kParameterCount || parameter == held) return;
    value = std::clamp(value, 0.0f, 1.0f);
    if (shown.values[parameter] == value) return;
    shown.values[parameter] = value;
    redraw = true;
}

void EditorCore::pump() {
    Display* display = canvas.display();
    while (display != nullptr && !windowGone && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
}

void EditorCore::draw() {
    if (windowGone) return;
    if (exportNoteShown && std::chrono::steady_clock::now() >= exportNoteUntil) {
        exportNoteShown = false;
        redraw = true;
    }
    if (redraw && canvas.renderer() != nullptr) {
        drawFrame(canvas.renderer(), shown, {status(), held});
        redraw = false;
        exposed = true;
    }
    if (exposed) {
        canvas.present();
        exposed = false;
    }
}

void EditorCore::resize(int width, int height) {
    canvas.resizeWindow(width, height);
    if (canvas.fitTo(width, height)) redraw = true;
}

void EditorCore::setVisible(bool visible) {
    canvas.setMapped(visible);
    exposed = true;
}

const char* EditorCore::status() const {
    return exportNoteShown ? kExportNote : kStatus;
}

void EditorCore::handle(const XEvent& event) {
    int x = 0;
    int y = 0;
    switch (event.type) {
        case Expose:
            exposed = true;
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == canvas.window()) {
                canvas.forgetWindow();
                windowGone = true;
            }
            break;
        case ConfigureNotify:
            if (canvas.fitTo(event.xconfigure.width, event.xconfigure.height)) redraw = true;
            break;
        case ButtonPress:
        case ButtonRelease:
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
                pointer.primaryHeld = (event.xmotion.state & Button1Mask) != 0;
                point(pointer);
            }
            break;
        default:
            break;
    }
}

void EditorCore::point(const panel::PointerEvent& event) {
    panel::PanelCommand commands[panel::PanelGestures::kMaxCommands];
    const panel::PanelView view = panelView(shown, {status(), held});
    const int count = gestures.handle(event, view, commands, panel::PanelGestures::kMaxCommands);
    for (int i = 0; i < count; ++i)
        apply(commands[i]);
}

// Knobs turn the plugin's controls; EXPORT says where recording is done. The other buttons, the
// steps and the tempo need the plugin's sequencer, which the editor does not reach yet.
void EditorCore::apply(const panel::PanelCommand& command) {
    const int parameter = audio::parameterIndex(command.parameter);
    using Kind = panel::PanelCommand::Kind;
    switch (command.kind) {
        case Kind::TouchParameter:
            if (parameter < 0) break;
            held = parameter;
            pending.push_back({ParameterEdit::Kind::Begin, parameter, shown.values[parameter]});
            redraw = true;  // the readout shows the knob held
            break;
        case Kind::SetParameter:
            if (parameter < 0) break;
            shown.values[parameter] = std::clamp(command.value, 0.0f, 1.0f);
            pending.push_back({ParameterEdit::Kind::Change, parameter, shown.values[parameter]});
            redraw = true;
            break;
        case Kind::ReleaseParameter:
            if (parameter >= 0)
                pending.push_back({ParameterEdit::Kind::End, parameter, shown.values[parameter]});
            held = -1;
            redraw = true;  // the readout gives way to the status again
            break;
        case Kind::PressButton:
            if (command.button == panel::PanelButton::Export) showExportNote();
            break;
        default:
            break;
    }
}

void EditorCore::showExportNote() {
    exportNoteShown = true;
    exportNoteUntil = std::chrono::steady_clock::now() + kExportNoteTime;
    redraw = true;
}

}  // namespace editor
