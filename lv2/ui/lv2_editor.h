// The plugin's LV2 editor: the shared editor (editor/editor_core.h) fed by port events and the
// plugin's reports, turning the plugin's controls through the host's port writes and touch. It
// reads its window's events and draws only in the host's idle calls.
#pragma once

#include <cstdint>

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "editor/editor_core.h"
#include "lv2/ui/host_link.h"
#include "lv2/ui/message_urids.h"

namespace lv2 {

struct HostFeatures {
    void* parent = nullptr;
    LV2_URID_Map* map = nullptr;
    const LV2UI_Touch* touch = nullptr;
    float sampleRate = 0.0f;  // from the host's options, 0 when it gives none
};

class Lv2Editor {
public:
    Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller,
              const HostFeatures& features);

    // Makes the window in the host's parent; false when it cannot.
    bool open(const HostFeatures& features);
    unsigned long window() const { return core.window(); }

    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    // The editor's tick (editor/editor_core.h), its edits told to the plugin through the host; 0
    // while the editor stays open, 1 once the host destroyed its window.
    int idle();

private:
    MessageUrids urids;
    HostLink host;
    editor::EditorCore core;
};

}  // namespace lv2
