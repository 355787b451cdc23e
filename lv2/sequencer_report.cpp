// Forging the sequencer's patch:Set messages.
#include "lv2/sequencer_report.h"

#include <algorithm>

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>

#include "lv2/plugin_uris.h"

namespace plugin {

namespace {

// An event of one patch:Set with a 4-byte value: time and atom header, object body header, and
// two properties (key and context, atom header, value padded to 8).
constexpr std::uint32_t kSmallMessageBytes = 8 + 8 + 8 + 2 * (8 + 8 + 8);
// The notes: the value is a vector (its body header and 64 whole numbers) instead.
constexpr std::uint32_t kNotesMessageBytes =
    kSmallMessageBytes - 8 + 8 + 4 * audio::kSequenceStepCount;

bool fits(const LV2_Atom_Forge& forge, std::uint32_t bytes) {
    return forge.offset + bytes <= forge.size;
}

}  // namespace

SequencerReport::SequencerReport(LV2_URID_Map* map) {
    auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    urids = {id(LV2_PATCH__Set),
             id(LV2_PATCH__property),
             id(LV2_PATCH__value),
             id(LV2_ATOM__Bool),
             id(LV2_ATOM__Int),
             {id(kRunningUri), id(kPlayingStepUri), id(kSequenceLengthUri), id(kSequenceNotesUri),
              id(kRecordStepUri)}};
    tellAll();
}

void SequencerReport::tellAll() {
    std::fill(std::begin(due), std::end(due), true);
}

void SequencerReport::beginSet(LV2_Atom_Forge& forge, LV2_Atom_Forge_Frame& object,
                               LV2_URID property) const {
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, urids.patchSet);
    lv2_atom_forge_key(&forge, urids.patchProperty);
    lv2_atom_forge_urid(&forge, property);
    lv2_atom_forge_key(&forge, urids.patchValue);
}

void SequencerReport::write(LV2_Atom_Forge& forge, const InstrumentCore& core) {
    // Published by the block that has just ended, on this same thread.
    SequencerShown play;
    core.readSequencer(play);
    LV2_Atom_Forge_Frame object;
    if ((due[Running] || play.running != toldRunning) && fits(forge, kSmallMessageBytes)) {
        beginSet(forge, object, urids.properties[Running]);
        lv2_atom_forge_bool(&forge, play.running);
        lv2_atom_forge_pop(&forge, &object);
        toldRunning = play.running;
        due[Running] = false;
    }
    if ((due[Step] || play.playingStep != toldStep) && fits(forge, kSmallMessageBytes)) {
        beginSet(forge, object, urids.properties[Step]);
        lv2_atom_forge_int(&forge, play.playingStep);
        lv2_atom_forge_pop(&forge, &object);
        toldStep = play.playingStep;
        due[Step] = false;
    }
    if ((due[Length] || play.length != toldLength) && fits(forge, kSmallMessageBytes)) {
        beginSet(forge, object, urids.properties[Length]);
        lv2_atom_forge_int(&forge, play.length);
        lv2_atom_forge_pop(&forge, &object);
        toldLength = play.length;
        due[Length] = false;
    }
    bool notesChanged = due[Notes];
    for (int s = 0; s < audio::kSequenceStepCount && !notesChanged; ++s)
        notesChanged = play.notes[s] != toldNotes[s];
    if (notesChanged && fits(forge, kNotesMessageBytes)) {
        for (int s = 0; s < audio::kSequenceStepCount; ++s)
            toldNotes[s] = play.notes[s];
        beginSet(forge, object, urids.properties[Notes]);
        lv2_atom_forge_vector(&forge, sizeof(std::int32_t), urids.atomInt,
                              audio::kSequenceStepCount, toldNotes);
        lv2_atom_forge_pop(&forge, &object);
        due[Notes] = false;
    }
    if ((due[RecordStep] || play.recordStep != toldRecordStep) && fits(forge, kSmallMessageBytes)) {
        beginSet(forge, object, urids.properties[RecordStep]);
        lv2_atom_forge_int(&forge, play.recordStep);
        lv2_atom_forge_pop(&forge, &object);
        toldRecordStep = play.recordStep;
        due[RecordStep] = false;
    }
}

}  // namespace plugin
