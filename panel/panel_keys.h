// Keys on the panel turned into commands: the sequencer's editing keys and the patch-name entry.
// Keys the panel does not own (notes, function keys, panic) give no command and stay the caller's.
#pragma once

#include <cstddef>
#include <string>

#include "panel/panel_gestures.h"
#include "panel/panel_view.h"

namespace panel {

// Plain key input: the keys the panel knows, by their meaning rather than a keyboard's codes.
struct KeyEvent {
    enum class Key {
        Other,
        Return,
        Escape,
        Backspace,
        Delete,
        Tab,
        Space,
        Up,
        Down,
        Left,
        Right,
        PageUp,
        PageDown
    };
    Key key = Key::Other;
    bool shift = false;
    bool repeat = false;  // a held key's repeat: never a command
};

inline constexpr std::size_t kMaxNameBytes = 22;

// Writes the commands a key gives on this view into out (at most capacity) and returns their
// number; 0 for a key the panel does not own. While a name is typed every key belongs to the
// name entry, so 0 then only means the key does nothing.
int keyCommands(const KeyEvent& event, const PanelView& view, PanelCommand* out, int capacity);

// A patch name after text is typed into it: printable ASCII only, at most kMaxNameBytes.
std::string typeIntoName(std::string name, const char* text);

}  // namespace panel
