// The editor's port updates, and its knob edits as port writes.
#include "lv2/ui/lv2_editor.h"

#include <cmath>
#include <cstring>

#include "editor/editor_size.h"
#include "lv2/port_numbers.h"
#include "lv2/ui/report_reader.h"

namespace lv2 {

Lv2Editor::Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller,
                     const HostFeatures& features)
    : urids(features.map), host(write, controller, features.touch, urids) {
    if (features.sampleRate >= 1000.0f && features.sampleRate <= 1e6f)
        core.state().sampleRate = int(std::lround(features.sampleRate));
}

bool Lv2Editor::open(const HostFeatures& features) {
    // The window's normal hints tell the host its wanted and smallest size.
    const editor::WindowSize opening = editor::preferredEditorSize();  // suits the screen
    if (!core.open(reinterpret_cast<unsigned long>(features.parent), opening.width, opening.height))
        return false;
    // Control ports arrive from the host; what the plugin plays after a restore comes from it.
    host.requestReport();
    return true;
}

void Lv2Editor::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                          const void* buffer) {
    if (buffer == nullptr) return;
    editor::EditorState& state = core.state();
    if (format == 0) {
        if (size != sizeof(float)) return;
        float value;
        std::memcpy(&value, buffer, sizeof value);
        if (!std::isfinite(value)) return;
        const plugin::ParameterAddress control = addressOfPort(port);
        if (control.isSound()) {
            // The held knob follows the pointer, not the echo of its own writes.
            core.showValue(control.sound(), value);
        } else if (control.isRunSwitch()) {
            // Only the switch: whether the pattern plays is the plugin's to report, for the song
            // may run it while the switch is off.
            state.runSwitch = value >= 0.5f;
        } else if (control.isPatternMode()) {
            if (state.pattern != int(value)) core.changed();
            state.pattern = int(value);
        }
        return;
    }
    if (format != urids.eventTransfer || port != kNotifyPort) return;
    ReportReader report(urids, buffer, size);
    LV2_URID property = 0;
    AtomRef value;
    bool changed = false;
    while (report.next(property, value)) {
        audio::VaParameter parameter = audio::VaParameter::Count;
        float number = 0.0f;
        std::uint32_t played[audio::kParameterCount];
        if (readParameterValue(urids, property, value, parameter, number)) {
            core.showValue(parameter, number);
        } else if (readEditsPlayed(urids, property, value, played)) {
            for (int p = 0; p < audio::kParameterCount; ++p)
                core.confirm(static_cast<audio::VaParameter>(p), played[p]);
        } else if (plugin::SlotResult result; readSlotResult(urids, property, value, result)) {
            core.answerSlot(result);
        } else if (std::string name; readPerformanceName(urids, property, value, name)) {
            core.showPerformanceName(name);
        } else {
            changed |= applyProperty(urids, property, value, state);
        }
    }
    if (changed) core.changed();
}

int Lv2Editor::idle() {
    return core.tick(host) ? 0 : 1;
}

}  // namespace lv2
