// What the editor tells the plugin, through the host: control port values, the grab and release
// of a knob (when the host offers touch), and a request for every parameter's value.
#pragma once

#include <lv2/ui/ui.h>

#include "lv2/ui/message_urids.h"

namespace editor {

class HostLink {
public:
    HostLink(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
             const MessageUrids& urids);

    void setParameter(int parameter, float value) const;
    void touch(int parameter, bool grabbed) const;
    // A patch:Get on the event input: the plugin answers with a report of every parameter.
    void requestReport() const;

private:
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touchFeature;
    const MessageUrids& urids;
};

}  // namespace editor
