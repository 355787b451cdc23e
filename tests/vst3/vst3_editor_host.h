// The host's side of a VST3 editor for the tests: its component handler, which hears every edit
// the controller tells it, and its plug frame, which is also its run loop and ticks the timers the
// view registers, as a host's main loop does.
#pragma once

#include <travesty/edit_controller.h>
#include <travesty/view.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/vst3/vst3_host.h"

namespace vst3test {

// An object of the host's: its table's address first, as the ABI has it, then its owner.
template <typename Owner>
struct HostObject {
    const void* table;
    Owner* owner;
};

template <typename Owner>
Owner& ownerOf(void* self) {
    return *static_cast<HostObject<Owner>*>(self)->owner;
}

// The host's component handler: every edit the controller tells it, in order.
struct Edit {
    enum class Kind { Begin, Perform, End };
    Kind kind;
    v3_param_id id;
    double value;
};

class ComponentHandler {
public:
    v3_component_handler** pointer() { return reinterpret_cast<v3_component_handler**>(&object); }
    std::vector<Edit> edits;
    std::vector<std::int32_t> restarts;  // the flags of each restart asked for
    int dirtyMarks = 0;                  // IComponentHandler2's set_dirty(true)

private:
    struct Table {
        v3_funknown unknown;
        v3_component_handler handler;
    };
    struct SecondTable {
        v3_funknown unknown;
        v3_component_handler2 handler;
    };
    static v3_result V3_API query(void* self, const v3_tuid iid, void** out) {
        if (v3_tuid_match(iid, v3_component_handler2_iid)) {
            *out = &ownerOf<ComponentHandler>(self).second;
            return V3_OK;
        }
        const bool ours =
            v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_component_handler_iid);
        *out = ours ? self : nullptr;
        return ours ? V3_OK : V3_NO_INTERFACE;
    }
    static v3_result V3_API setDirty(void* self, v3_bool state) {
        if (state) ++ownerOf<ComponentHandler>(self).dirtyMarks;
        return V3_OK;
    }
    static v3_result V3_API openEditor(void*, const char*) { return V3_NOT_IMPLEMENTED; }
    static v3_result V3_API group(void*) { return V3_NOT_IMPLEMENTED; }
    static std::uint32_t V3_API count(void*) { return 1; }
    static v3_result V3_API begin(void* self, v3_param_id id) {
        ownerOf<ComponentHandler>(self).edits.push_back({Edit::Kind::Begin, id, 0.0});
        return V3_OK;
    }
    static v3_result V3_API perform(void* self, v3_param_id id, double value) {
        ownerOf<ComponentHandler>(self).edits.push_back({Edit::Kind::Perform, id, value});
        return V3_OK;
    }
    static v3_result V3_API end(void* self, v3_param_id id) {
        ownerOf<ComponentHandler>(self).edits.push_back({Edit::Kind::End, id, 0.0});
        return V3_OK;
    }
    static v3_result V3_API restart(void* self, std::int32_t flags) {
        ownerOf<ComponentHandler>(self).restarts.push_back(flags);
        return V3_OK;
    }
    static constexpr Table kTable = {{query, count, count}, {begin, perform, end, restart}};
    static constexpr SecondTable kSecondTable = {{query, count, count},
                                                 {setDirty, openEditor, group, group}};

    HostObject<ComponentHandler> object = {&kTable, this};
    HostObject<ComponentHandler> second = {&kSecondTable, this};
};

// The host's plug frame, which on Linux is also its run loop (when offered): the timers the view
// registers, ticked as a host's main loop does; the references the view holds are counted.
class PlugFrame {
public:
    explicit PlugFrame(bool offerRunLoop) : offerRunLoop(offerRunLoop) {}
    v3_plugin_frame** pointer() { return reinterpret_cast<v3_plugin_frame**>(&frame); }
    void tick() {
        const std::vector<v3_timer_handler**> now = timers;
        for (v3_timer_handler** timer : now)
            tableOf<v3_timer_handler_cpp>(timer).timer.on_timer(timer);
    }

    std::vector<v3_timer_handler**> timers;
    std::vector<std::uint64_t> periods;
    int references = 0;

private:
    static v3_result V3_API query(void* self, const v3_tuid iid, void** out) {
        PlugFrame& host = ownerOf<PlugFrame>(self);
        *out = nullptr;
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_frame_iid)) {
            *out = &host.frame;
        } else if (v3_tuid_match(iid, v3_run_loop_iid) && host.offerRunLoop) {
            *out = &host.loop;
        }
        if (*out == nullptr) return V3_NO_INTERFACE;
        ++host.references;
        return V3_OK;
    }
    static std::uint32_t V3_API ref(void* self) {
        return std::uint32_t(++ownerOf<PlugFrame>(self).references);
    }
    static std::uint32_t V3_API unref(void* self) {
        return std::uint32_t(--ownerOf<PlugFrame>(self).references);
    }
    static v3_result V3_API resizeView(void*, v3_plugin_view**, v3_view_rect*) { return V3_OK; }
    static v3_result V3_API registerHandler(void*, v3_event_handler**, int) { return V3_OK; }
    static v3_result V3_API unregisterHandler(void*, v3_event_handler**) { return V3_OK; }
    static v3_result V3_API registerTimer(void* self, v3_timer_handler** timer, std::uint64_t ms) {
        PlugFrame& host = ownerOf<PlugFrame>(self);
        host.timers.push_back(timer);
        host.periods.push_back(ms);
        return V3_OK;
    }
    static v3_result V3_API unregisterTimer(void* self, v3_timer_handler** timer) {
        PlugFrame& host = ownerOf<PlugFrame>(self);
        for (std::size_t i = 0; i < host.timers.size(); ++i) {
            if (host.timers[i] != timer) continue;
            host.timers.erase(host.timers.begin() + std::ptrdiff_t(i));
            host.periods.erase(host.periods.begin() + std::ptrdiff_t(i));
            return V3_OK;
        }
        return V3_INVALID_ARG;
    }
    static constexpr v3_plugin_frame_cpp kFrameTable = {{query, ref, unref}, {resizeView}};
    static constexpr v3_run_loop_cpp kLoopTable = {
        {query, ref, unref}, {registerHandler, unregisterHandler, registerTimer, unregisterTimer}};

    bool offerRunLoop;
    HostObject<PlugFrame> frame = {&kFrameTable, this};
    HostObject<PlugFrame> loop = {&kLoopTable, this};
};

}  // namespace vst3test
