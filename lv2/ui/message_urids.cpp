// Mapping the editor's URIs, the parameters' properties named as the plugin reports them.
#include "lv2/ui/message_urids.h"

#include <string>

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>

#include "lv2/plugin_uris.h"
#include "plugin/parameter_table.h"

namespace lv2 {

// Asks the host for a number for each URI through the one lambda. The map is called at once, so it
// must not be null; instantiate makes no editor when the host gave none. Reports are matched by
// comparing these numbers, so they must be filled in before the first report is read.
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
    // The table is walked in its own order, but each number is stored under the parameter's id.
    // readParameterValue depends on that: it turns the index of the matching entry straight back
    // into a VaParameter.
    for (const plugin::ParameterInfo& port : plugin::kSoundParameters) {
        const std::string uri = parameterPropertyUri(port.symbol);
        properties[audio::parameterIndex(port.parameter)] = id(uri.c_str());
    }
    running = id(kRunningUri);
    playingStep = id(kPlayingStepUri);
    sequenceLength = id(kSequenceLengthUri);
    sequenceNotes = id(kSequenceNotesUri);
    recordStep = id(kRecordStepUri);
    stepLocks = id(kStepLocksUri);
    motionLanes = id(kMotionLanesUri);
    tempo = id(kTempoUri);
    atomDouble = id(LV2_ATOM__Double);
    sequenceEdit = id(kSequenceEditUri);
    // These arrays are told apart by index alone, so the order must stay that of the fields listed
    // in the header.
    editFields[0] = id(kEditKindUri);
    editFields[1] = id(kEditStepUri);
    editFields[2] = id(kEditNoteUri);
    editFields[3] = id(kEditVelocityUri);
    slotRequest = id(kSlotRequestUri);
    slotFields[0] = id(kSlotActionUri);
    slotFields[1] = id(kSlotUri);
    slotFields[2] = id(kSlotNameUri);
    atomString = id(LV2_ATOM__String);
    slotResult = id(kSlotResultUri);
    performanceName = id(kPerformanceNameUri);
    knobRelease = id(kKnobReleaseUri);
    knobPort = id(kKnobPortUri);
    knobValue = id(kKnobValueUri);
    knobChange = id(kKnobChangeUri);
    editsPlayed = id(kEditsPlayedUri);
}

}  // namespace lv2
