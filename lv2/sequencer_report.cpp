// Forging the sequencer's properties into the block's report.
#include "lv2/sequencer_report.h"

#include <algorithm>

#include <lv2/atom/atom.h>

#include "lv2/plugin_uris.h"

namespace lv2 {

namespace {

// A number per step: its property with a vector (the vector's body header and 64 whole numbers).
constexpr std::uint32_t kStepsBytes =
    PropertyPut::kPropertyHeadBytes + 8 + 4 * audio::kSequenceStepCount;

}  // namespace

SequencerReport::SequencerReport(LV2_URID_Map* map) {
    auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    urids = {id(LV2_ATOM__Int),
             {id(kRunningUri), id(kPlayingStepUri), id(kSequenceLengthUri), id(kSequenceNotesUri),
              id(kRecordStepUri), id(kStepLocksUri), id(kMotionLanesUri), id(kTempoUri)}};
    tellAll();
}

void SequencerReport::tellAll() {
    std::fill(std::begin(due), std::end(due), true);
}

void SequencerReport::writeNumber(PropertyPut& put, Item item, std::int32_t value,
                                  std::int32_t& told) {
    if ((!due[item] && value == told) || !put.fits(PropertyPut::kNumberBytes)) return;
    lv2_atom_forge_int(&put.property(urids.properties[item]), value);
    told = value;
    due[item] = false;
}

void SequencerReport::writeSteps(PropertyPut& put, Item item,
                                 const std::int32_t (&values)[audio::kSequenceStepCount],
                                 std::int32_t (&told)[audio::kSequenceStepCount]) {
    bool changed = due[item];
    for (int s = 0; s < audio::kSequenceStepCount && !changed; ++s)
        changed = values[s] != told[s];
    if (!changed || !put.fits(kStepsBytes)) return;
    std::copy(std::begin(values), std::end(values), std::begin(told));
    lv2_atom_forge_vector(&put.property(urids.properties[item]), sizeof(std::int32_t),
                          urids.atomInt, audio::kSequenceStepCount, told);
    due[item] = false;
}

void SequencerReport::write(PropertyPut& put, const plugin::InstrumentCore& core) {
    // Published by the block that has just ended, on this same thread.
    plugin::SequencerShown play;
    core.readSequencer(play);
    if ((due[Running] || play.running != toldRunning) && put.fits(PropertyPut::kNumberBytes)) {
        lv2_atom_forge_bool(&put.property(urids.properties[Running]), play.running);
        toldRunning = play.running;
        due[Running] = false;
    }
    writeNumber(put, Step, play.playingStep, toldStep);
    writeNumber(put, Length, play.length, toldLength);
    writeSteps(put, Notes, play.notes, toldNotes);
    writeNumber(put, RecordStep, play.recordStep, toldRecordStep);
    writeSteps(put, Locks, play.locks, toldLocks);
    writeNumber(put, MotionLanes, play.motionLanes, toldMotionLanes);
    if ((due[Tempo] || play.tempo != toldTempo) && put.fits(PropertyPut::kNumberBytes)) {
        lv2_atom_forge_double(&put.property(urids.properties[Tempo]), play.tempo);
        toldTempo = play.tempo;
        due[Tempo] = false;
    }
}

}  // namespace lv2
