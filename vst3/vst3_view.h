// The VST3 plugin's editor: an IPlugView of the "editor" kind showing the shared editor
// (editor/editor_core.h) in the host's X11 window ("X11EmbedWindowID"), run by a timer of the
// run loop the host's frame offers. Each tick reads the window's events, tells the host of the
// knob edits through the controller's component handler (begin, perform and end edit), follows
// the values the instrument's core published, and draws what changed. A view lives as long as
// the host keeps a reference, and keeps the instance alive that long.
#pragma once

#include <travesty/view.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "editor/editor_core.h"
#include "editor/editor_size.h"
#include "vst3/vst3_instrument.h"

namespace vst3 {

class Vst3View {
public:
    // A new view of the instance for the "editor" name, referenced once; null for another name.
    static v3_plugin_view** make(Vst3Instrument& instrument, const char* name);
    // The size the window suggests for that rectangle (editor/editor_size.h), the rectangle kept
    // inside the 32-bit range.
    static void constrain(v3_view_rect& rect);

    v3_result query(const v3_tuid iid, void** object);
    std::uint32_t ref();
    std::uint32_t unref();  // the last reference deletes the view

    v3_result attached(void* parent, const char* platformType);
    v3_result removed();
    void size(v3_view_rect& rect) const;
    v3_result resize(const v3_view_rect& rect);
    v3_result setFrame(v3_plugin_frame** frame);
    void tick();

    // What an interface pointer of the view points at: the table's address first.
    struct Face {
        const void* table;
        Vst3View* owner;
    };

private:
    explicit Vst3View(Vst3Instrument& instrument);
    ~Vst3View();

    // The editor's tick told in VST3's terms: knob edits to the host through the controller's
    // component handler, pattern edits to the processor's queue, slots served at once, and what
    // the core plays shown.
    struct Link;

    void releaseRunLoop();
    void showPlayed();

    Face view;
    Face timer;
    std::atomic<std::uint32_t> references{1};
    Vst3Instrument& instrument;
    v3_plugin_frame** frame = nullptr;
    v3_run_loop** runLoop = nullptr;
    bool timerRegistered = false;
    std::unique_ptr<editor::EditorCore> core;                       // while attached
    editor::WindowSize windowSize = editor::preferredEditorSize();  // suits the screen
};

}  // namespace vst3
