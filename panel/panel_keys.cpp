// The editing keys: Up and Down transpose the selected step (Shift: by octaves), Left and Right
// move the selection, Page Up and Page Down turn the page, Tab is the phrase command (Shift:
// backwards), Delete and Backspace clear the step, Space runs or stops. While a name is typed,
// Return keeps it, Escape drops it and Backspace erases its last character.
#include "panel/panel_keys.h"

namespace panel {

int keyCommands(const KeyEvent& event, const PanelView& view, PanelCommand* out, int capacity) {
    if (event.repeat || capacity < 1) return 0;
    using Key = KeyEvent::Key;
    using Kind = PanelCommand::Kind;
    PanelCommand command;
    auto give = [&](Kind kind, int amount = 0) {
        command.kind = kind;
        command.amount = amount;
        out[0] = command;
        return 1;
    };
    if (view.namingPatch) {
        switch (event.key) {
            case Key::Return:
                return give(Kind::AcceptName);
            case Key::Escape:
                return give(Kind::CancelName);
            case Key::Backspace:
                return view.patchName.empty() ? 0 : give(Kind::EraseNameCharacter);
            default:
                return 0;
        }
    }
    const int unit = event.shift ? 12 : 1;
    switch (event.key) {
        case Key::Backspace:
        case Key::Delete:
            return give(Kind::ClearStep);
        case Key::Tab:
            command.fine = event.shift;
            return give(Kind::Phrase);
        case Key::Space:
            command.button = PanelButton::Run;
            return give(Kind::PressButton);
        case Key::PageUp:
            return give(Kind::ShowPage, -1);
        case Key::PageDown:
            return give(Kind::ShowPage, +1);
        case Key::Right:
            return give(Kind::MoveSelection, +1);
        case Key::Left:
            return give(Kind::MoveSelection, -1);
        case Key::Up:
            return give(Kind::TransposeStep, unit);
        case Key::Down:
            return give(Kind::TransposeStep, -unit);
        default:
            return 0;
    }
}

std::string typeIntoName(std::string name, const char* text) {
    for (const char* byte = text; byte != nullptr && *byte != '\0'; ++byte) {
        if (name.size() >= kMaxNameBytes) break;
        const auto value = static_cast<unsigned char>(*byte);
        if (value >= 32 && value <= 126) name.push_back(static_cast<char>(value));
    }
    return name;
}

}  // namespace panel
