// The URIDs of the messages the editor and the plugin exchange, mapped once per editor.
#pragma once

#include <lv2/urid/urid.h>

#include "audio/va_parameter.h"

namespace lv2 {

struct MessageUrids {
    explicit MessageUrids(LV2_URID_Map* map);

    LV2_URID eventTransfer = 0;
    LV2_URID atomObject = 0;
    LV2_URID atomBlank = 0;
    LV2_URID atomFloat = 0;
    LV2_URID atomUrid = 0;
    LV2_URID atomBool = 0;
    LV2_URID atomInt = 0;
    LV2_URID atomVector = 0;
    LV2_URID patchGet = 0;
    LV2_URID patchSet = 0;
    LV2_URID patchProperty = 0;
    LV2_URID patchValue = 0;
    LV2_URID patchPut = 0;
    LV2_URID patchBody = 0;
    LV2_URID properties[audio::kParameterCount] = {};  // each parameter's property, by id
    LV2_URID running = 0;
    LV2_URID playingStep = 0;
    LV2_URID sequenceLength = 0;
    LV2_URID sequenceNotes = 0;
    LV2_URID recordStep = 0;
    LV2_URID stepLocks = 0;
    LV2_URID motionLanes = 0;
    LV2_URID tempo = 0;
    LV2_URID atomDouble = 0;
    // A pattern edit and its four fields: kind, step, note, velocity.
    LV2_URID sequenceEdit = 0;
    LV2_URID editFields[4] = {};
    // A patch slot request and its fields: action, slot, name; and the plugin's answer.
    LV2_URID slotRequest = 0;
    LV2_URID slotFields[3] = {};
    LV2_URID atomString = 0;
    LV2_URID slotResult = 0;
    LV2_URID performanceName = 0;
    // A knob's release, its fields (the port, the value, the change's number), and the
    // plugin's report of the changes played.
    LV2_URID knobRelease = 0;
    LV2_URID knobPort = 0;
    LV2_URID knobValue = 0;
    LV2_URID knobChange = 0;
    LV2_URID editsPlayed = 0;
};

}  // namespace lv2
