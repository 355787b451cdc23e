// The test host: dlopen, the features, and the callbacks that record what the editor does.
#include "tests/editor/editor_host.h"

#include <X11/Xutil.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>

#include <cstdlib>
#include <cstring>

#include "tests/editor/window_pixels.h"

namespace editor_test {

// Plays the host's part for an LV2 editor. The constructor opens the display, makes the parent
// window, loads the library and instantiates the editor, stopping at the first step that fails
// with the reason in problem. The editor calls back through static functions that receive the host
// itself as their handle and append to its lists, which tests read and clear. Events go the other
// way through the descriptor's port_event, which needs a live handle: only after a successful
// construction and before close. A recorded write reads as a float only when its size is exactly a
// float's, and as 0 otherwise.
float PortWrite::value() const {
    float v = 0.0f;
    if (bytes.size() == sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

EditorHost::EditorHost(const std::string& binary, const std::string& displayName, bool offerTouch,
                       const MakeParent& makeParent, float sampleRate) {
    // The editor opens a connection of its own to the display its host runs on.
    ::setenv("DISPLAY", displayName.c_str(), 1);
    display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        problem = "no display " + displayName;
        return;
    }
    if (makeParent) {
        // Taken as it is, so a test can hand the editor a window the server does not know.
        parentWindow = makeParent(display);
    } else {
        parentWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1152, 648, 0,
                                           0, 0x202020);
        XMapRaised(display, parentWindow);
        // The editor uses another connection, so the server must have created the parent before
        // the editor names it; requests still buffered here would be unknown to it.
        XSync(display, False);
    }
    // RTLD_NOW resolves every function at load, so an unresolved one fails here with a message
    // rather than in the middle of a test.
    library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        problem = dlerror();
        return;
    }
    using Entry = const LV2UI_Descriptor* (*)(std::uint32_t);
    auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2ui_descriptor"));
    descriptor = entry != nullptr ? entry(0) : nullptr;
    if (descriptor == nullptr) {
        problem = "no lv2ui_descriptor";
        return;
    }
    // These are members, not locals, because the editor may map and touch long after instantiate
    // has returned.
    urids = {this, mapUri};
    touchFeature = {this, touch};
    // The feature's data is the window's id itself, cast to a pointer, not the address of a
    // variable holding it.
    const LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parentWindow)};
    const LV2_Feature mapFeature = {LV2_URID__map, &urids};
    const LV2_Feature touchOffer = {LV2_UI__touch, &touchFeature};
    const LV2_Feature idleFeature = {LV2_UI__idleInterface, nullptr};
    // The sample rate among the options, as jalv gives it; none when told 0.
    const float rate = sampleRate;
    // The entry with zero key and null value ends the list. On this fresh host the sample rate's
    // URI gets id 1 and Float id 2.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, mapUri(this, LV2_PARAMETERS__sampleRate), sizeof(float),
         mapUri(this, LV2_ATOM__Float), &rate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature optionsFeature = {LV2_OPTIONS__options,
                                        const_cast<LV2_Options_Option*>(options)};
    std::vector<const LV2_Feature*> features = {&parentFeature, &mapFeature, &idleFeature};
    if (sampleRate > 0.0f) features.push_back(&optionsFeature);
    if (offerTouch) features.push_back(&touchOffer);
    // LV2 ends the feature list with a null pointer, so it has to come after the optional ones.
    features.push_back(nullptr);
    LV2UI_Widget made = nullptr;
    // The editor may already write during this call. That works because the write callback needs
    // only the host passed as controller, not the handle assigned here.
    handle =
        descriptor->instantiate(descriptor, "urn:kelo:va", "", write, this, &made, features.data());
    if (handle == nullptr) {
        problem = "the editor did not instantiate";
        return;
    }
    widget = Window(reinterpret_cast<std::uintptr_t>(made));
    if (descriptor->extension_data != nullptr)
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
    // The handle stays, so ready() is true although error() is not empty; callers have to check
    // both.
    if (idleInterface == nullptr) problem = "no idle interface";
}

// Cleanup runs the library's code, so it must come before dlclose.
EditorHost::~EditorHost() {
    close();
    if (library != nullptr) dlclose(library);
    if (display != nullptr) XCloseDisplay(display);
}

LV2_URID EditorHost::map(const char* uri) {
    return mapUri(this, uri);
}

// Format 0 marks a plain float, as LV2 defines it for control ports.
void EditorHost::setControl(std::uint32_t port, float value) {
    descriptor->port_event(handle, port, sizeof value, 0, &value);
}

void EditorHost::sendAtom(std::uint32_t port, const void* atom, std::uint32_t size) {
    // The format's id comes from the same table the editor maps with, so both sides agree on it.
    // The size covers the atom's header as well as its body.
    descriptor->port_event(handle, port, size, map("http://lv2plug.in/ns/ext/atom#eventTransfer"),
                           atom);
}

int EditorHost::idle() {
    // Nonzero tells the host that the editor has closed; a missing idle interface counts as that.
    return idleInterface != nullptr ? idleInterface->idle(handle) : 1;
}

// The server does not resize a child along with its parent, so both windows are sized, and XSync
// makes sure it is done before a test looks.
void EditorHost::resizeEditor(int width, int height) {
    XResizeWindow(display, parentWindow, unsigned(width), unsigned(height));
    XResizeWindow(display, widget, unsigned(width), unsigned(height));
    XSync(display, False);
}

bool EditorHost::capture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    return editor_test::capture(display, widget, pixels, width, height);
}

bool EditorHost::rootPosition(int x, int y, int& rootX, int& rootY) {
    Window child = 0;
    return XTranslateCoordinates(display, widget, DefaultRootWindow(display), x, y, &rootX, &rootY,
                                 &child) != 0;
}

bool EditorHost::sizeHints(XSizeHints& hints) {
    long supplied = 0;
    hints = {};
    return XGetWMNormalHints(display, widget, &hints, &supplied) != 0;
}

// The server destroys the editor's window along with its parent. Without waiting, the request is
// only sent, so the editor may still draw before it learns of the loss.
void EditorHost::destroyParent(bool wait) {
    XDestroyWindow(display, parentWindow);
    if (wait) {
        XSync(display, False);
    } else {
        XFlush(display);
    }
}

void EditorHost::close() {
    if (handle != nullptr) descriptor->cleanup(handle);
    // Makes a second call harmless, as when the destructor follows a test's own close.
    handle = nullptr;
}

void EditorHost::forget() {
    portWrites.clear();
    touchCalls.clear();
}

void EditorHost::write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                       std::uint32_t format, const void* buffer) {
    auto& host = *static_cast<EditorHost*>(controller);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Copies the bytes, as the buffer is the editor's and need not outlast the call.
    host.portWrites.push_back({port, format, std::vector<std::uint8_t>(bytes, bytes + size)});
}

// An id is the URI's place in the list plus one, since LV2 reserves 0 for no id: with three URIs
// held, a new one gets 4. Entries are never removed, so a URI keeps its id for the host's
// lifetime.
LV2_URID EditorHost::mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    auto& host = *static_cast<EditorHost*>(handle);
    for (std::size_t i = 0; i < host.uris.size(); ++i) {
        if (host.uris[i] == uri) return LV2_URID(i + 1);
    }
    host.uris.emplace_back(uri);
    return LV2_URID(host.uris.size());
}

void EditorHost::touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
    static_cast<EditorHost*>(handle)->touchCalls.push_back({port, grabbed});
}

}  // namespace editor_test
