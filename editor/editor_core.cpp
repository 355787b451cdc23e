// The editor's events, its control and pattern edits, and its drawing.
#include "editor/editor_core.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

#include "editor/x_error_trap.h"
#include "panel/panel_controls.h"
#include "panel/panel_keys.h"
#include "panel/screen_text.h"

namespace editor {

namespace {

constexpr const char* kStatus = "KELO VA // PLAYING IN THE HOST";
constexpr const char* kExportNote = "EXPORT // RECORD IN THE HOST";
constexpr int kExportNoteMilliseconds = 4000;
// Two presses this close in time and place are a double click, as desktops count one.
constexpr unsigned long kDoubleClickMilliseconds = 400;
// Tested on each axis separately, in the window's own pixels, so a second press 4 right and 4 down
// still counts and one 5 right does not.
constexpr int kDoubleClickDistance = 4;

// The keys the panel knows, from the window's key events.
panel::KeyEvent::Key panelKey(KeySym symbol) {
    using Key = panel::KeyEvent::Key;
    // Keypad variants fold into the main key; a symbol without a case becomes Other, which key()
    // drops before it can disarm a pending clear.
    switch (symbol) {
        case XK_Return:
        case XK_KP_Enter:
            return Key::Return;
        case XK_Escape:
            return Key::Escape;
        case XK_BackSpace:
            return Key::Backspace;
        case XK_Delete:
        case XK_KP_Delete:
            return Key::Delete;
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return Key::Tab;
        case XK_space:
            return Key::Space;
        case XK_Up:
        case XK_KP_Up:
            return Key::Up;
        case XK_Down:
        case XK_KP_Down:
            return Key::Down;
        case XK_Left:
        case XK_KP_Left:
            return Key::Left;
        case XK_Right:
        case XK_KP_Right:
            return Key::Right;
        case XK_Page_Up:
        case XK_KP_Page_Up:
            return Key::PageUp;
        case XK_Page_Down:
        case XK_KP_Page_Down:
            return Key::PageDown;
        default:
            return Key::Other;
    }
}

}  // namespace

EditorCore::EditorCore() : knobs(std::chrono::steady_clock::now()) {
    // A drag brings a few edits per event; room for them without growing while the host waits.
    pending.reserve(64);
    std::copy(std::begin(shown.values), std::end(shown.values), std::begin(played));
}

bool EditorCore::open(unsigned long parent, int width, int height) {
    return canvas.open(parent, width, height);
}

int EditorCore::connectionFd() const {
    return canvas.display() != nullptr ? ConnectionNumber(canvas.display()) : -1;
}

void EditorCore::showValue(audio::VaParameter parameter, float value) {
    const int p = audio::parameterIndex(parameter);
    if (p < 0) return;
    played[p] = std::clamp(value, 0.0f, 1.0f);
    if (!knobs.keepsGiven(parameter, std::chrono::steady_clock::now()))
        display(parameter, played[p]);
}

void EditorCore::confirm(audio::VaParameter parameter, std::uint32_t change) {
    const int p = audio::parameterIndex(parameter);
    if (p >= 0 && knobs.played(parameter, change)) display(parameter, played[p]);
}

void EditorCore::display(audio::VaParameter parameter, float value) {
    float& shownValue = shown.values[audio::parameterIndex(parameter)];
    if (shownValue == value) return;
    shownValue = value;
    redraw = true;
}

void EditorCore::pump() {
    Display* display = canvas.display();
    if (display == nullptr || canvas.gone()) return;
    // Reading the connection brings the server's answers to what the editor sent before, errors
    // among them (a window the host destroyed since); the keys' lookups may ask the server too.
    XErrorTrap trap(display);
    while (!canvas.gone() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
    if (trap.windowMissing()) canvas.forgetWindow();
}

void EditorCore::draw() {
    if (canvas.gone() || !visible) return;
    const auto now = std::chrono::steady_clock::now();
    if (!noteText.empty() && now >= noteUntil) {
        noteText.clear();
        redraw = true;
    }
    if (patches.expire(now)) redraw = true;
    // A wide note scrolls, and the input light goes out: both call for frames of their own.
    const FrameNotes notes = frameNotes();
    const int scroll = panel::messageScroll(notes.status, notes.statusAge);
    if (scroll != shownScroll || notes.inputLight != shownLight) redraw = true;
    shownScroll = scroll;
    shownLight = notes.inputLight;
    knobs.expire(now, [this](audio::VaParameter parameter) {
        display(parameter, played[audio::parameterIndex(parameter)]);
    });
    const int page = sequencing.page();
    const bool armed = sequencing.clearSafetyArmed();
    sequencing.follow(shown, now);
    if (page != sequencing.page() || armed != sequencing.clearSafetyArmed()) redraw = true;
    if (redraw && canvas.renderer() != nullptr) {
        canvas.beginFrame();
        drawFrame(canvas.renderer(), view(), canvas.panelCache());
        canvas.endFrame();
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

void EditorCore::setVisible(bool onScreen) {
    canvas.setMapped(onScreen);
    visible = onScreen;
    exposed = true;
}

void EditorCore::heard(std::uint32_t notes, std::uint32_t messages) {
    const bool note = notes != shown.notesHeard;
    if (!note && messages == shown.midiHeard) return;
    shown.notesHeard = notes;
    shown.midiHeard = messages;
    constexpr auto kLit = std::chrono::milliseconds(150);
    const auto now = std::chrono::steady_clock::now();
    const bool noteLit = lightFor == panel::InputLight::Note && now < lightUntil;
    if (note || !noteLit) lightFor = note ? panel::InputLight::Note : panel::InputLight::Midi;
    lightUntil = now + kLit;
}

FrameNotes EditorCore::frameNotes() const {
    const auto now = std::chrono::steady_clock::now();
    FrameNotes notes;
    notes.status = noteText.empty() ? kStatus : noteText;
    notes.statusAge =
        noteText.empty()
            ? 0u
            : static_cast<std::uint32_t>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(now - noteSince).count());
    notes.inputLight = now < lightUntil ? lightFor : panel::InputLight::Off;
    notes.heldParameter = audio::parameterIndex(held);
    notes.selectedStep = sequencing.selectedStep();
    notes.sequencePage = sequencing.page();
    notes.clearArmed = sequencing.clearSafetyArmed();
    return notes;
}

panel::PanelView EditorCore::view() const {
    panel::PanelView shownView = panelView(shown, frameNotes());
    patches.show(shownView);
    return shownView;
}

void EditorCore::answerSlot(const plugin::SlotResult& result) {
    panel::StatusMessage said;
    patches.answer(result, said);
    if (!said.text.empty()) showNote(said);
    redraw = true;
}

void EditorCore::showPerformanceName(std::string_view name) {
    if (patches.followPlaying(name)) redraw = true;
}

void EditorCore::handle(const XEvent& event) {
    int x = 0;
    int y = 0;
    switch (event.type) {
        case Expose:
            exposed = true;
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == canvas.window()) canvas.forgetWindow();
            break;
        case ConfigureNotify:
            if (canvas.fitTo(event.xconfigure.width, event.xconfigure.height)) redraw = true;
            break;
        case ButtonPress:
            press(event.xbutton);
            break;
        case ButtonRelease:
            if (event.xbutton.button != Button1) break;
            canvas.toLogical(event.xbutton.x, event.xbutton.y, x, y);
            {
                panel::PointerEvent pointer;
                pointer.kind = panel::PointerEvent::Kind::Up;
                pointer.x = x;
                pointer.y = y;
                point(pointer);
            }
            break;
        case KeyPress:
            key(event.xkey);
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

// The primary button presses (once, or twice for a double click); the wheel's buttons turn.
void EditorCore::press(const XButtonEvent& event) {
    panel::PointerEvent pointer;
    canvas.toLogical(event.x, event.y, pointer.x, pointer.y);
    pointer.shift = (event.state & ShiftMask) != 0;
    pointer.ctrl = (event.state & ControlMask) != 0;
    // One notch is +1 for button 4 and −1 for button 5. Returning here leaves the remembered press
    // and the clear safety as they were.
    if (event.button == Button4 || event.button == Button5) {
        pointer.kind = panel::PointerEvent::Kind::Wheel;
        pointer.wheel = event.button == Button4 ? 1 : -1;
        point(pointer);
        return;
    }
    if (event.button != Button1) return;
    pointer.kind = panel::PointerEvent::Kind::Down;
    // Presses at 1000 and 1300 ms in one place are 300 ms apart, so the second has clicks = 2 and
    // stores time 0; one at 1500 ms is then 1500 away and counts as single.
    const bool twice = event.time - lastPressTime <= kDoubleClickMilliseconds &&
                       std::abs(event.x - lastPressX) <= kDoubleClickDistance &&
                       std::abs(event.y - lastPressY) <= kDoubleClickDistance;
    pointer.clicks = twice ? 2 : 1;
    // A third press starts counting again.
    lastPressTime = twice ? 0 : event.time;
    lastPressX = event.x;
    lastPressY = event.y;
    // A press anywhere but on CLEAR cancels an armed clear before point() runs; a press on CLEAR
    // must leave it armed, or the second press could not confirm. The starting value Patch only
    // gives the out parameter something to hold.
    panel::PanelButton button = panel::PanelButton::Patch;
    if (!panel::transportButtonAt(pointer.x, pointer.y, button) ||
        button != panel::PanelButton::Clear)
        sequencing.disarmClear();
    point(pointer);
}

// The sequencer's keys, where the host lets the editor have them.
void EditorCore::key(const XKeyEvent& event) {
    XKeyEvent copy = event;
    panel::KeyEvent pressed;
    pressed.key = panelKey(XLookupKeysym(&copy, 0));
    pressed.shift = (event.state & ShiftMask) != 0;
    panel::PanelCommand commands[panel::PanelGestures::kMaxCommands];
    int count = 0;
    if (pressed.key != panel::KeyEvent::Key::Other) {
        sequencing.disarmClear();
        count = panel::keyCommands(pressed, view(), commands, panel::PanelGestures::kMaxCommands);
    }
    // While the name is entered, a key the entry does not take types its text (with Shift and
    // the keyboard's layout): letters, digits, the space.
    if (count == 0 && patches.naming()) {
        char text[8] = {};
        KeySym symbol = 0;
        const int length = XLookupString(&copy, text, sizeof text - 1, &symbol, nullptr);
        if (length > 0) {
            text[length] = '\0';
            patches.type(text);
            redraw = true;
        }
        return;
    }
    for (int i = 0; i < count; ++i)
        apply(commands[i]);
}

void EditorCore::point(const panel::PointerEvent& event) {
    panel::PanelCommand commands[panel::PanelGestures::kMaxCommands];
    const int count = gestures.handle(event, view(), commands, panel::PanelGestures::kMaxCommands);
    for (int i = 0; i < count; ++i)
        apply(commands[i]);
}

// Knobs turn the plugin's controls, RUN its run switch; the sequencer screen, REC, CLEAR and LENGTH
// edit the pattern; PATCH, MIDI, SAVE, LOAD and the status screen show their pages; EXPORT says
// where recording is done.
void EditorCore::apply(const panel::PanelCommand& command) {
    panel::StatusMessage said;
    const auto now = std::chrono::steady_clock::now();
    if (sequencing.apply(command, shown, now, said) || patches.apply(command, now, said)) {
        if (!said.text.empty()) showNote(said);
        redraw = true;
        return;
    }
    const int parameter = audio::parameterIndex(command.parameter);
    using Kind = panel::PanelCommand::Kind;
    using Edit = plugin::KnobEdit::Kind;
    switch (command.kind) {
        case Kind::TouchParameter:
            if (parameter < 0) break;
            held = command.parameter;
            knobs.grab(command.parameter);
            pending.push_back({Edit::Begin, command.parameter, shown.values[parameter]});
            redraw = true;  // the readout shows the knob held
            break;
        case Kind::SetParameter:
            if (parameter < 0) break;
            shown.values[parameter] = std::clamp(command.value, 0.0f, 1.0f);
            pending.push_back({Edit::Change, command.parameter, shown.values[parameter],
                               knobs.change(command.parameter)});
            redraw = true;
            break;
        case Kind::ReleaseParameter:
            if (parameter >= 0) {
                pending.push_back({Edit::End, command.parameter, shown.values[parameter],
                                   knobs.letGo(command.parameter, now)});
                // Not turned: what plays shows at once.
                if (!knobs.keepsGiven(command.parameter, now))
                    display(command.parameter, played[parameter]);
            }
            held = audio::VaParameter::Count;
            redraw = true;  // the readout gives way to the status again
            break;
        case Kind::PressButton:
            if (command.button == panel::PanelButton::Export)
                showNote({kExportNote, kExportNoteMilliseconds});
            if (command.button == panel::PanelButton::Run) toggleRunSwitch();
            break;
        default:
            break;
    }
}

// A press of RUN turns the run switch as the host would (a grab, the value, the release): off
// while the pattern plays or the switch is on, else on. While the song rolls and leads the
// pattern, a press thus leaves the switch off, and the pattern stops with the song.
void EditorCore::toggleRunSwitch() {
    shown.runSwitch = !(shown.play.running || shown.runSwitch);
    const float value = shown.runSwitch ? 1.0f : 0.0f;
    const plugin::ParameterAddress runSwitch = plugin::ParameterAddress::runSwitch();
    pending.push_back({plugin::KnobEdit::Kind::Begin, runSwitch, value});
    pending.push_back({plugin::KnobEdit::Kind::Change, runSwitch, value});
    pending.push_back({plugin::KnobEdit::Kind::End, runSwitch, value});
}

void EditorCore::showNote(const panel::StatusMessage& message) {
    noteText = message.text;
    noteSince = std::chrono::steady_clock::now();
    // A note wider than the screen shows for as long as it takes to scroll to its end.
    const std::uint32_t shows =
        std::max<std::uint32_t>(message.milliseconds, panel::messageReadingMs(message.text));
    noteUntil = noteSince + std::chrono::milliseconds(shows);
    redraw = true;
}

}  // namespace editor
