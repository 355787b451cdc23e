// A small LV2 UI host for the plugin's editor: it loads the editor's shared object from the
// bundle, gives it a top-level window of its own on an X display as parent, a URID map and touch,
// and keeps every port write and touch the editor makes. It sizes the editor's window as hosts
// that embed X11 windows do, after the window's normal hints.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace editor_test {

struct PortWrite {
    std::uint32_t port = 0;
    std::uint32_t format = 0;
    std::vector<std::uint8_t> bytes;
    float value() const;  // for a float write
};

struct TouchCall {
    std::uint32_t port = 0;
    bool grabbed = false;
};

class EditorHost {
public:
    // Makes the window the editor gets as its parent, on the host's connection.
    using MakeParent = std::function<Window(Display*)>;

    // The editor's shared object and the display to show it on; offerTouch gives it ui:touch.
    // The parent is a top-level window of the host's, flushed to the server, unless makeParent
    // makes another. The host tells the sample rate among its options, as jalv does, unless it
    // is 0.
    EditorHost(const std::string& binary, const std::string& display, bool offerTouch = true,
               const MakeParent& makeParent = {}, float sampleRate = 48000.0f);
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    bool ready() const { return handle != nullptr; }
    std::string error() const { return problem; }
    Window parent() const { return parentWindow; }
    Window editorWindow() const { return widget; }
    // The editor window's normal hints, as the server holds them; false when it has none.
    bool sizeHints(XSizeHints& hints);

    LV2_URID map(const char* uri);
    void setControl(std::uint32_t port, float value);
    void sendAtom(std::uint32_t port, const void* atom, std::uint32_t size);
    int idle();
    // Gives the editor's window a new size, as a host that embeds it does.
    void resizeEditor(int width, int height);

    // The editor window's pixels as 0xRRGGBB, row by row, read from the X server.
    bool capture(std::vector<std::uint32_t>& pixels, int& width, int& height);
    // A point of the editor's window on the screen, for pointer events.
    bool rootPosition(int x, int y, int& rootX, int& rootY);

    // Destroys the host's window, and the editor's in it, as a host that closes its window first;
    // waits until the server has done it unless told not to.
    void destroyParent(bool wait = true);
    // Lets the editor go (cleanup); the destructor does it otherwise.
    void close();

    const std::vector<PortWrite>& writes() const { return portWrites; }
    const std::vector<TouchCall>& touches() const { return touchCalls; }
    void forget();  // drops the recorded writes and touches

private:
    static void write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                      std::uint32_t format, const void* buffer);
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static void touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed);

    std::string problem;
    void* library = nullptr;
    Display* display = nullptr;
    Window parentWindow = 0;
    Window widget = 0;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map urids{};
    LV2UI_Touch touchFeature{};
    std::vector<PortWrite> portWrites;
    std::vector<TouchCall> touchCalls;
};

}  // namespace editor_test
