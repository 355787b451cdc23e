// Forging the sequencer's patch:Set messages.
#include "lv2/sequencer_report.h"

#include <algorithm>

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>

#include "lv2/plugin_uris.h"

namespace plugin {

namespace {

// An event of one patch:Set with a value of at most 8 bytes: time and atom header, object body
// header, and two properties (key and context, atom header, value padded to 8).
constexpr std::uint32_t kSmallMessageBytes = 8 + 8 + 8 + 2 * (8 + 8 + 8);
// A number per step: the value is a vector (its body header and 64 whole numbers) instead.
constexpr std::uint32_t kStepsMessageBytes =
    kSmallMessageBytes - 8 + 8 + 4 * audio::kSequenceStepCount;

// Asked before a message is begun, because a forge that runs out of room halfway would leave a
// partial event in the sequence.
bool fits(const LV2_Atom_Forge& forge, std::uint32_t bytes) {
    return forge.offset + bytes <= forge.size;
}

}  // namespace

// The property URIDs must stay in the order of the Item enum, since the write methods look them up
// by item. Ending with tellAll() makes the first write() report the full state, whatever the
// initial told values are.
SequencerReport::SequencerReport(LV2_URID_Map* map) {
    auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    urids = {id(LV2_PATCH__Set),
             id(LV2_PATCH__property),
             id(LV2_PATCH__value),
             id(LV2_ATOM__Bool),
             id(LV2_ATOM__Int),
             id(LV2_ATOM__Double),
             {id(kRunningUri), id(kPlayingStepUri), id(kSequenceLengthUri), id(kSequenceNotesUri),
              id(kRecordStepUri), id(kStepLocksUri), id(kMotionLanesUri), id(kTempoUri)}};
    tellAll();
}

void SequencerReport::tellAll() {
    std::fill(std::begin(due), std::end(due), true);
}

// Writes a patch:Set up to the key of its value and leaves the object open. The caller must then
// forge exactly one value and pop the same frame, which has to stay alive until then because the
// forge links to it. Events are stamped at frame 0, the start of the block.
void SequencerReport::beginSet(LV2_Atom_Forge& forge, LV2_Atom_Forge_Frame& object,
                               LV2_URID property) const {
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, urids.patchSet);
    lv2_atom_forge_key(&forge, urids.patchProperty);
    lv2_atom_forge_urid(&forge, property);
    lv2_atom_forge_key(&forge, urids.patchValue);
}

void SequencerReport::writeNumber(LV2_Atom_Forge& forge, Item item, std::int32_t value,
                                  std::int32_t& told) {
    // When there is no room, told and due stay as they are, so the next block finds the same
    // difference and tries again. Intermediate values may be skipped: if the step moves from 3 to
    // 4 without room and then to 5, the editor is told 5.
    if ((!due[item] && value == told) || !fits(forge, kSmallMessageBytes)) return;
    LV2_Atom_Forge_Frame object;
    beginSet(forge, object, urids.properties[item]);
    lv2_atom_forge_int(&forge, value);
    lv2_atom_forge_pop(&forge, &object);
    told = value;
    due[item] = false;
}

void SequencerReport::writeSteps(LV2_Atom_Forge& forge, Item item,
                                 const std::int32_t (&values)[audio::kSequenceStepCount],
                                 std::int32_t (&told)[audio::kSequenceStepCount]) {
    // An item that is due skips the comparison, and otherwise the loop stops at the first step
    // that differs. One changed step resends the whole vector.
    bool changed = due[item];
    for (int s = 0; s < audio::kSequenceStepCount && !changed; ++s)
        changed = values[s] != told[s];
    if (!changed || !fits(forge, kStepsMessageBytes)) return;
    // Copied only once the message is known to fit, so that told keeps describing what the editor
    // last received.
    std::copy(std::begin(values), std::end(values), std::begin(told));
    LV2_Atom_Forge_Frame object;
    beginSet(forge, object, urids.properties[item]);
    lv2_atom_forge_vector(&forge, sizeof(std::int32_t), urids.atomInt, audio::kSequenceStepCount,
                          told);
    lv2_atom_forge_pop(&forge, &object);
    due[item] = false;
}

// Each item is checked for room on its own, in this fixed order. A step vector that does not fit
// is left for later, while a smaller message after it may still go out: with 64 steps a vector
// message takes 328 bytes, a single value 72.
void SequencerReport::write(LV2_Atom_Forge& forge, const InstrumentCore& core) {
    // Published by the block that has just ended, on this same thread.
    SequencerShown play;
    core.readSequencer(play);
    LV2_Atom_Forge_Frame object;
    // Handled apart from writeNumber() because the value is forged as an atom:Bool, not an
    // atom:Int.
    if ((due[Running] || play.running != toldRunning) && fits(forge, kSmallMessageBytes)) {
        beginSet(forge, object, urids.properties[Running]);
        lv2_atom_forge_bool(&forge, play.running);
        lv2_atom_forge_pop(&forge, &object);
        toldRunning = play.running;
        due[Running] = false;
    }
    writeNumber(forge, Step, play.playingStep, toldStep);
    writeNumber(forge, Length, play.length, toldLength);
    writeSteps(forge, Notes, play.notes, toldNotes);
    writeNumber(forge, RecordStep, play.recordStep, toldRecordStep);
    writeSteps(forge, Locks, play.locks, toldLocks);
    writeNumber(forge, MotionLanes, play.motionLanes, toldMotionLanes);
    // The comparison is exact, so even a tiny change of tempo is told.
    if ((due[Tempo] || play.tempo != toldTempo) && fits(forge, kSmallMessageBytes)) {
        beginSet(forge, object, urids.properties[Tempo]);
        lv2_atom_forge_double(&forge, play.tempo);
        lv2_atom_forge_pop(&forge, &object);
        toldTempo = play.tempo;
        due[Tempo] = false;
    }
}

}  // namespace plugin
