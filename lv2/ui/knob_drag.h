// A press on a knob grabs it, a vertical drag turns it, the release lets go: the pointer's
// gestures as commands for the plugin's ports. Knows no window: positions are logical.
#pragma once

#include "lv2/ui/editor_state.h"

namespace editor {

struct KnobCommand {
    enum class Kind { Nothing, Touch, Set, Release };
    Kind kind = Kind::Nothing;
    int parameter = -1;  // parameter id
    float value = 0.0f;  // for Set
};

class KnobDrag {
public:
    // Touch when the press lands on a knob, else Nothing.
    KnobCommand press(int x, int y, const EditorState& state);
    // Set with the knob's new value while a knob is held, else Nothing.
    KnobCommand move(int y);
    // Release of the held knob, else Nothing.
    KnobCommand release();
    int held() const { return parameter; }  // the parameter id held, or −1

private:
    int parameter = -1;
    int portIndex = -1;
    int startY = 0;
    float startValue = 0.0f;
    float lastValue = 0.0f;
};

}  // namespace editor
