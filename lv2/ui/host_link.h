// What the editor tells the plugin, through the host: control port values, the grab and release
// of a knob (when the host offers touch), a request for every parameter's value, and the
// pattern's edits and the patch slots' requests as messages on the event input. It is the link
// the editor's tick hands its edits to (editor/editor_core.h).
#pragma once

#include <lv2/ui/ui.h>

#include "lv2/ui/message_urids.h"
#include "plugin/knob_edit.h"
#include "plugin/parameter_address.h"
#include "plugin/sequence_edit.h"
#include "plugin/slot_request.h"

namespace editor {
class EditorCore;
}

namespace lv2 {

class HostLink {
public:
    HostLink(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
             const MessageUrids& urids);

    // The editor's tick: a knob's grab and release are the host's touch, its values port writes,
    // and its release of a sound parameter a message after the writes (plugin_uris.h) for the
    // plugin to tell when it has played the last; the pattern's edits and the slots' requests are
    // messages, which the plugin answers in its reports.
    void knob(const plugin::KnobEdit& edit) const;
    void pattern(const plugin::SequenceEdit& edit) const { sendSequenceEdit(edit); }
    bool slot(const plugin::SlotRequest& request, plugin::SlotResult&) const {
        sendSlotRequest(request);
        return false;
    }
    void follow(editor::EditorCore&) const {}  // the host's port events and the reports do

    void setParameter(plugin::ParameterAddress address, float value) const;
    void touch(plugin::ParameterAddress address, bool grabbed) const;
    // A patch:Get on the event input: the plugin answers with a report of every parameter.
    void requestReport() const;
    void sendSequenceEdit(const plugin::SequenceEdit& edit) const;
    void sendSlotRequest(const plugin::SlotRequest& request) const;
    void sendKnobRelease(const plugin::KnobEdit& release) const;

private:
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touchFeature;
    // Puts a forged object on the event input.
    void sendObject(const void* buffer) const;

    const MessageUrids& urids;
};

}  // namespace lv2
