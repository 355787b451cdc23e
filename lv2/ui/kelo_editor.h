// The plugin's editor: the panel in a child window of the host's, fed by port events and the
// plugin's reports, turning the plugin's controls through the host. It reads its window's events
// and draws only in the host's idle calls, and draws only when something it shows changed.
#pragma once

#include <chrono>
#include <cstdint>

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

// Before Xlib's headers, whose macros (None among them) would clash with the panel's names.
#include "panel/panel_gestures.h"

#include "lv2/ui/editor_state.h"
#include "lv2/ui/host_link.h"
#include "lv2/ui/message_urids.h"
#include "lv2/ui/x11_canvas.h"

namespace editor {

struct HostFeatures {
    void* parent = nullptr;
    LV2_URID_Map* map = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    float sampleRate = 0.0f;  // from the host's options, 0 when it gives none
};

class KeloEditor {
public:
    KeloEditor(LV2UI_Write_Function write, LV2UI_Controller controller,
               const HostFeatures& features);

    // Makes the window in the host's parent; false when it cannot.
    bool open(const HostFeatures& features);
    unsigned long window() const { return canvas.window(); }

    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    // Reads the window's events and draws when needed; 0 while the editor stays open, 1 once the
    // host destroyed its window.
    int idle();
    // The host gave the window a new size.
    int resize(int width, int height);

private:
    void handle(const XEvent& event);
    void point(const panel::PointerEvent& event);
    void apply(const panel::PanelCommand& command);
    // EXPORT pressed: the status screen says where a recording is made.
    void showExportNote();

    MessageUrids urids;
    HostLink host;
    X11Canvas canvas;
    EditorState state;
    panel::PanelGestures gestures;
    int heldParameter = -1;  // the parameter of the knob under the pointer, −1 for none
    bool changed = true;     // the frame must be drawn again
    bool exposed = true;     // the drawn frame must be put on the window again
    bool closed = false;     // the window is gone
    std::chrono::steady_clock::time_point exportNoteUntil{};
    bool exportNoteShown = false;
};

}  // namespace editor
