// Mapping the editor's URIs, the parameters' properties named as the plugin reports them.
#include "lv2/ui/message_urids.h"

#include <string>

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>

#include "lv2/plugin_uris.h"
#include "plugin/parameter_table.h"

namespace editor {

MessageUrids::MessageUrids(LV2_URID_Map* map) {
    auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    eventTransfer = id(LV2_ATOM__eventTransfer);
    atomObject = id(LV2_ATOM__Object);
    atomBlank = id(LV2_ATOM__Blank);
    atomFloat = id(LV2_ATOM__Float);
    atomUrid = id(LV2_ATOM__URID);
    atomBool = id(LV2_ATOM__Bool);
    atomInt = id(LV2_ATOM__Int);
    atomVector = id(LV2_ATOM__Vector);
    patchGet = id(LV2_PATCH__Get);
    patchSet = id(LV2_PATCH__Set);
    patchProperty = id(LV2_PATCH__property);
    patchValue = id(LV2_PATCH__value);
    patchPut = id(LV2_PATCH__Put);
    patchBody = id(LV2_PATCH__body);
    for (const plugin::ParameterInfo& port : plugin::kSoundParameters) {
        const std::string uri = plugin::parameterPropertyUri(port.symbol);
        properties[audio::parameterIndex(port.parameter)] = id(uri.c_str());
    }
    running = id(plugin::kRunningUri);
    playingStep = id(plugin::kPlayingStepUri);
    sequenceLength = id(plugin::kSequenceLengthUri);
    sequenceNotes = id(plugin::kSequenceNotesUri);
    recordStep = id(plugin::kRecordStepUri);
    stepLocks = id(plugin::kStepLocksUri);
    motionLanes = id(plugin::kMotionLanesUri);
    tempo = id(plugin::kTempoUri);
    atomDouble = id(LV2_ATOM__Double);
    sequenceEdit = id(plugin::kSequenceEditUri);
    editFields[0] = id(plugin::kEditKindUri);
    editFields[1] = id(plugin::kEditStepUri);
    editFields[2] = id(plugin::kEditNoteUri);
    editFields[3] = id(plugin::kEditVelocityUri);
    slotRequest = id(plugin::kSlotRequestUri);
    slotFields[0] = id(plugin::kSlotActionUri);
    slotFields[1] = id(plugin::kSlotUri);
    slotFields[2] = id(plugin::kSlotNameUri);
    atomString = id(LV2_ATOM__String);
    slotResult = id(plugin::kSlotResultUri);
    performanceName = id(plugin::kPerformanceNameUri);
}

}  // namespace editor
