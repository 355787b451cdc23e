// The gui and timer tables: each call checks what the host hands it, and that an editor exists,
// before the editor sees it. The editor lives from create to destroy (or the instance's end).
#include "clap/clap_gui.h"

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>

#include <cstring>
#include <new>

#include "clap/clap_editor.h"
#include "clap/clap_instrument.h"

namespace clap {

namespace {

// Puts an editor into the host's X11 window and lets the host's timer drive it. create makes the
// ClapEditor and stores it in the instance with the function that deletes it; later calls get it
// back through editorOf and fail or do nothing when there is none. setParent opens the window,
// onTimer runs the ticks, and destroy or the instance's destructor ends the editor.
ClapEditor* editorOf(const clap_plugin_t* plugin) {
    ClapInstrument* instrument = ClapInstrument::from(plugin);
    // The instance holds the editor as a void pointer, so this cast is right only while create
    // stores nothing but a ClapEditor there.
    return instrument != nullptr ? static_cast<ClapEditor*>(instrument->editor) : nullptr;
}

void releaseEditor(void* editor) {
    // The cast must come first: deleting a void pointer would not run the editor's destructor,
    // which unregisters the timer.
    delete static_cast<ClapEditor*>(editor);
}

bool embeddedX11(const char* api, bool floating) {
    return api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && !floating;
}

bool isApiSupported(const clap_plugin_t*, const char* api, bool floating) {
    return embeddedX11(api, floating);
}

bool preferredApi(const clap_plugin_t*, const char** api, bool* floating) {
    if (api == nullptr || floating == nullptr) return false;
    *api = CLAP_WINDOW_API_X11;
    *floating = false;
    return true;
}

// Refused without the host's timer: nothing would read the window's events or draw.
bool create(const clap_plugin_t* plugin, const char* api, bool floating) {
    ClapInstrument* instrument = ClapInstrument::from(plugin);
    // A second create is refused while an editor exists. Overwriting the pointer would leave the
    // first editor undeleted, with its timer still registered.
    if (instrument == nullptr || instrument->editor != nullptr || !embeddedX11(api, floating))
        return false;
    const clap_host_timer_support_t* timers = ClapEditor::hostTimers(instrument->clapHost());
    if (timers == nullptr) return false;
    ClapEditor* editor = new (std::nothrow) ClapEditor(*instrument, timers);
    if (editor == nullptr) return false;
    // A host can offer the timer table and still refuse a timer. The editor is then deleted before
    // the instance has heard of it.
    if (!editor->ticking()) {
        delete editor;
        return false;
    }
    // Both fields are set together, once nothing more can fail: editorOf looks at the first, the
    // instance's destructor at the second.
    instrument->editor = editor;
    instrument->releaseEditor = releaseEditor;
    return true;
}

void destroy(const clap_plugin_t* plugin) {
    ClapInstrument* instrument = ClapInstrument::from(plugin);
    if (instrument == nullptr || instrument->editor == nullptr) return;
    releaseEditor(instrument->editor);
    // With both fields cleared the instance's destructor does not release the editor again, and
    // create can make a new one.
    instrument->editor = nullptr;
    instrument->releaseEditor = nullptr;
}

// The panel scales with the window's size; the host's scale needs nothing more.
bool setScale(const clap_plugin_t*, double) {
    return false;
}

bool getSize(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    const ClapEditor* editor = editorOf(plugin);
    if (editor == nullptr || width == nullptr || height == nullptr) return false;
    editor->size(*width, *height);
    return true;
}

bool canResize(const clap_plugin_t*) {
    return true;
}

bool resizeHints(const clap_plugin_t*, clap_gui_resize_hints_t* hints) {
    if (hints == nullptr) return false;
    hints->can_resize_horizontally = true;
    hints->can_resize_vertically = true;
    // The host is asked to keep the proportions of the panel's logical size while the user drags
    // either edge.
    hints->preserve_aspect_ratio = true;
    hints->aspect_ratio_width = editor::kLogicalWidth;
    hints->aspect_ratio_height = editor::kLogicalHeight;
    return true;
}

bool adjustSize(const clap_plugin_t*, std::uint32_t* width, std::uint32_t* height) {
    if (width == nullptr || height == nullptr) return false;
    // This works from the two numbers alone, so it needs neither an instance nor an editor.
    ClapEditor::adjust(*width, *height);
    return true;
}

bool setSize(const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height) {
    ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->setSize(width, height);
}

bool setParent(const clap_plugin_t* plugin, const clap_window_t* window) {
    ClapEditor* editor = editorOf(plugin);
    // The handle in clap_window_t is a union, so x11 may be read only after api has named X11.
    if (editor == nullptr || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, CLAP_WINDOW_API_X11) != 0)
        return false;
    return editor->attach(window->x11);
}

// Only embedded: no window of its own to keep above the host's.
bool setTransient(const clap_plugin_t*, const clap_window_t*) {
    return false;
}

void suggestTitle(const clap_plugin_t*, const char*) {}

bool show(const clap_plugin_t* plugin) {
    // Before setParent this only records the wish, which attach applies when it opens the window.
    ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->show(true);
}

bool hide(const clap_plugin_t* plugin) {
    ClapEditor* editor = editorOf(plugin);
    return editor != nullptr && editor->show(false);
}

void onTimer(const clap_plugin_t* plugin, clap_id timer) {
    ClapEditor* editor = editorOf(plugin);
    // Only the id that this editor registered makes it tick; a call for another timer, or one
    // without an editor, does nothing.
    if (editor != nullptr && editor->timer() == timer) editor->tick();
}

// The order is CLAP's and must be kept with care. show and hide have the same signature, as do
// getSize and adjustSize, and setParent and setTransient, so swapping such a pair would still
// compile.
constexpr clap_plugin_gui_t kGui = {isApiSupported, preferredApi, create,    destroy,
                                    setScale,       getSize,      canResize, resizeHints,
                                    adjustSize,     setSize,      setParent, setTransient,
                                    suggestTitle,   show,         hide};
constexpr clap_plugin_timer_support_t kTimers = {onTimer};

}  // namespace

// As with clapExtension, the id must not be null; the instance asks here only for ids its own
// tables do not answer.
const void* clapEditorExtension(const char* id) {
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &kGui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimers;
    return nullptr;
}

}  // namespace clap
