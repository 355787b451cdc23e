// The view's interface tables, its window and its ticks.
#include "vst3/vst3_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "editor/played_feed.h"
#include "vst3/vst3_calls.h"
#include "vst3/vst3_parameter_ids.h"

namespace vst3 {

namespace {

// From one side of a host's rectangle to the other, in 64 bits: its sides may lie anywhere in the
// 32-bit range, in either order.
std::int64_t span(std::int32_t from, std::int32_t to) {
    // Widening before subtracting matters: from -2147483648 to 2147483647 gives 4294967295, which
    // a 32-bit subtraction would overflow. Sides in reverse order give a negative span.
    return std::int64_t(to) - std::int64_t(from);
}

// The host's interface pointer is the address of a Face, so the cast is valid only for pointers to
// the view or timer member. Both lead back to the same owner.
Vst3View& self(void* face) {
    return *static_cast<Vst3View::Face*>(face)->owner;
}

// The result is cleared before anything else, so a caller never reads a stale pointer after a
// refusal.
v3_result V3_API queryInterface(void* face, const v3_tuid iid, void** object) {
    if (object == nullptr) return V3_INVALID_ARG;
    *object = nullptr;
    return iid != nullptr ? self(face).query(iid, object) : V3_NO_INTERFACE;
}

std::uint32_t V3_API ref(void* face) {
    return self(face).ref();
}

std::uint32_t V3_API unref(void* face) {
    return self(face).unref();
}

bool isX11(const char* platformType) {
    return platformType != nullptr && std::strcmp(platformType, V3_VIEW_PLATFORM_TYPE_X11) == 0;
}

v3_result V3_API platformTypeSupported(void*, const char* platformType) {
    return isX11(platformType) ? V3_TRUE : V3_FALSE;
}

v3_result V3_API attached(void* face, void* parent, const char* platformType) {
    return self(face).attached(parent, platformType);
}

v3_result V3_API removed(void* face) {
    return self(face).removed();
}

// The panel takes no wheel or keys in a host: the host keeps its own shortcuts.
v3_result V3_API onWheel(void*, float) {
    return V3_FALSE;
}

v3_result V3_API onKey(void*, std::int16_t, std::int16_t, std::int16_t) {
    return V3_FALSE;
}

v3_result V3_API getSize(void* face, v3_view_rect* rect) {
    if (rect == nullptr) return V3_INVALID_ARG;
    self(face).size(*rect);
    return V3_OK;
}

v3_result V3_API onSize(void* face, v3_view_rect* rect) {
    return rect != nullptr ? self(face).resize(*rect) : V3_INVALID_ARG;
}

v3_result V3_API onFocus(void*, v3_bool) {
    return V3_OK;
}

v3_result V3_API setFrame(void* face, v3_plugin_frame** frame) {
    return self(face).setFrame(frame);
}

v3_result V3_API canResize(void*) {
    return V3_TRUE;
}

// Needs no view state: the rectangle is adjusted in place, and the view's own size changes only
// through onSize.
v3_result V3_API checkSizeConstraint(void*, v3_view_rect* rect) {
    if (rect == nullptr) return V3_INVALID_ARG;
    Vst3View::constrain(*rect);
    return V3_OK;
}

void V3_API onTimer(void* face) {
    self(face).tick();
}

// The order of entries is the binary interface the host calls through, so it must not change.
// onKey stands twice because key down and key up share one handler.
const v3_plugin_view_cpp kViewTable = {
    {queryInterface, ref, unref},
    {platformTypeSupported, attached, removed, onWheel, onKey, onKey, getSize, onSize, onFocus,
     setFrame, canResize, checkSizeConstraint},
};

// Shares its first three functions with the view's table, so references taken through either face
// are counted together.
const v3_timer_handler_cpp kTimerTable = {
    {queryInterface, ref, unref},
    {onTimer},
};

}  // namespace

// The count starts at 1, and that reference passes to the caller, who ends it with unref. A failed
// allocation also gives null.
v3_plugin_view** Vst3View::make(Vst3Instrument& instrument, const char* name) {
    if (name == nullptr || std::strcmp(name, "editor") != 0) return nullptr;
    Vst3View* made = new (std::nothrow) Vst3View(instrument);
    return made != nullptr ? reinterpret_cast<v3_plugin_view**>(&made->view) : nullptr;
}

// Reversed sides count as a length of 0 before fitting. The left and top edges stay where they are
// unless the fitted size would overflow.
void Vst3View::constrain(v3_view_rect& rect) {
    const editor::WindowSize fitted =
        editor::fittedSize(double(std::max<std::int64_t>(0, span(rect.left, rect.right))),
                           double(std::max<std::int64_t>(0, span(rect.top, rect.bottom))));
    const std::int32_t w = fitted.width;
    const std::int32_t h = fitted.height;
    // A rectangle that would end past the largest coordinate moves back inside the range.
    rect.left = std::min(rect.left, std::numeric_limits<std::int32_t>::max() - w);
    rect.top = std::min(rect.top, std::numeric_limits<std::int32_t>::max() - h);
    // Cannot overflow after the step above: with a fitted width of 800, a left of 2147483000
    // becomes 2147482847, and right lands exactly on 2147483647.
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

Vst3View::Vst3View(Vst3Instrument& instrument)
    : view{&kViewTable, this}, timer{&kTimerTable, this}, instrument(instrument) {
    instrument.ref();
}

// The order matters: removed() needs the run loop to stop the timer and the instrument to mark it
// dirty, so the frame goes second and the instrument's reference last.
Vst3View::~Vst3View() {
    removed();
    setFrame(nullptr);
    instrument.unref();
}

// Takes a reference only when an interface matches; an unknown id leaves the object null and the
// count unchanged.
v3_result Vst3View::query(const v3_tuid iid, void** object) {
    Face* face = nullptr;
    if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_view_iid)) {
        face = &view;
    } else if (v3_tuid_match(iid, v3_timer_handler_iid)) {
        face = &timer;
    }
    *object = face;
    if (face == nullptr) return V3_NO_INTERFACE;
    ref();
    return V3_OK;
}

std::uint32_t Vst3View::ref() {
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t Vst3View::unref() {
    // Release and acquire order make what other threads did before dropping their references
    // visible to the thread that deletes. The count is kept in a local because the members are
    // gone after the delete.
    const std::uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// Refused without the host's run loop: nothing would read the window's events or draw.
v3_result Vst3View::attached(void* parent, const char* platformType) {
    // A view that already has a core is refused, so a second attach must follow removed().
    if (!isX11(platformType) || parent == nullptr || core != nullptr) return V3_FALSE;
    if (runLoop == nullptr) return V3_FALSE;
    const v3_run_loop* loop = methodsOf(runLoop);
    if (loop->register_timer == nullptr || loop->unregister_timer == nullptr) return V3_FALSE;
    core.reset(new (std::nothrow) editor::EditorCore());
    if (core == nullptr) return V3_NOMEM;
    if (!core->open(reinterpret_cast<unsigned long>(parent), windowSize.width, windowSize.height)) {
        core.reset();
        return V3_FALSE;
    }
    // Registered only once the window is open; if the host refuses, the core is dropped and the
    // view is as it was before the call.
    if (loop->register_timer(runLoop, reinterpret_cast<v3_timer_handler**>(&timer),
                             editor::EditorCore::kTickMilliseconds) != V3_OK) {
        core.reset();
        return V3_FALSE;
    }
    timerRegistered = true;
    showPlayed();
    core->draw();
    return V3_OK;
}

// Can be called repeatedly: the host, the destructor and releaseRunLoop() all come here, and a
// second call finds no timer and no core.
v3_result Vst3View::removed() {
    if (timerRegistered && runLoop != nullptr)
        methodsOf(runLoop)->unregister_timer(runLoop, reinterpret_cast<v3_timer_handler**>(&timer));
    timerRegistered = false;
    // Changes made while it was open and told by no tick since.
    if (core != nullptr) instrument.markDirty();
    core.reset();
    return V3_OK;
}

void Vst3View::size(v3_view_rect& rect) const {
    rect = {0, 0, windowSize.width, windowSize.height};
}

// Only the spans count, not the position: left 100 and right 900 ask for a width of 800. A refused
// size leaves the old one, and before attaching the size is just kept for the window to open with.
v3_result Vst3View::resize(const v3_view_rect& rect) {
    const std::int64_t w = span(rect.left, rect.right);
    const std::int64_t h = span(rect.top, rect.bottom);
    if (!editor::takesSize(w, h)) return V3_INVALID_ARG;
    windowSize = {int(w), int(h)};
    if (core != nullptr) core->resize(windowSize.width, windowSize.height);
    return V3_OK;
}

v3_result Vst3View::setFrame(v3_plugin_frame** given) {
    if (given != nullptr) {
        const v3_funknown* unknown = unknownOf(given);
        if (unknown == nullptr || unknown->ref == nullptr || unknown->unref == nullptr ||
            unknown->query_interface == nullptr)
            return V3_INVALID_ARG;
        // The new frame is referenced before the old one is released, so setting the same frame
        // again cannot drop its last reference in between.
        unknown->ref(given);
    }
    // If a timer is running, this closes the editor too, so after a change of frame the host has
    // to attach the view again.
    releaseRunLoop();
    if (frame != nullptr) unknownOf(frame)->unref(frame);
    frame = given;
    // On Linux the host's frame is also its run loop.
    void* loop = nullptr;
    if (frame != nullptr &&
        unknownOf(frame)->query_interface(frame, v3_run_loop_iid, &loop) == V3_OK &&
        loop != nullptr) {
        runLoop = static_cast<v3_run_loop**>(loop);
        // A run loop that could not be released later is not kept, and attached() then refuses.
        if (unknownOf(runLoop)->unref == nullptr) runLoop = nullptr;
    }
    return V3_OK;
}

void Vst3View::releaseRunLoop() {
    // Must come before the run loop is let go, since unregistering the timer calls into it.
    if (timerRegistered) removed();
    if (runLoop != nullptr) unknownOf(runLoop)->unref(runLoop);
    runLoop = nullptr;
}

// Made on the stack for a single tick; it holds only a reference to the view.
struct Vst3View::Link {
    Vst3View& view;

    void knob(const plugin::KnobEdit& edit) {
        if (!edit.address.known()) return;
        const v3_param_id id = idOf(edit.address);
        switch (edit.kind) {
            case plugin::KnobEdit::Kind::Begin:
                view.instrument.beginEdit(id);
                break;
            case plugin::KnobEdit::Kind::Change:
                view.instrument.performEdit(id, edit.value, edit.change);
                break;
            case plugin::KnobEdit::Kind::End:
                view.instrument.endEdit(id);
                break;
        }
    }
    // Only queues the edit; follow() sends what has been gathered.
    void pattern(const plugin::SequenceEdit& edit) {
        view.instrument.editorPatternEdits().post(edit);
    }
    bool slot(const plugin::SlotRequest& request, plugin::SlotResult& result) {
        result = view.instrument.serveSlot(request);
        return true;
    }
    void follow(editor::EditorCore&) {
        view.instrument.editorPatternEdits().send();
        view.showPlayed();
        view.instrument.markDirty();
    }
};

void Vst3View::tick() {
    // A tick that arrives while no editor is open does nothing.
    if (core == nullptr) return;
    Link link{*this};
    core->tick(link);
}

// Dereferences the core unchecked, so callers must have one: attached() calls it after opening,
// follow() from within a tick.
void Vst3View::showPlayed() {
    editor::showPlayed(instrument.instrumentCore(), instrument.editsPlayed(), *core);
}

}  // namespace vst3
