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

// The property ids must stand in the order of the Item enum, which indexes both them and the due
// flags. Everything starts due, so the first report tells even values that equal the defaults in
// told.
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
    // When the 24 bytes do not fit, told and due stay as they are, so the next block finds the
    // same difference and tries again. A value that changes and changes back before it is told is
    // not reported.
    if ((!due[item] && value == told) || !put.fits(PropertyPut::kNumberBytes)) return;
    lv2_atom_forge_int(&put.property(urids.properties[item]), value);
    told = value;
    due[item] = false;
}

void SequencerReport::writeSteps(PropertyPut& put, Item item,
                                 const instrument::PlayState::Steps& values,
                                 instrument::PlayState::Steps& toldSteps) {
    // With 64 steps this asks for 16 + 8 + 256 = 280 bytes, so the vector goes whole or waits.
    if ((!due[item] && values == toldSteps) || !put.fits(kStepsBytes)) return;
    toldSteps = values;
    lv2_atom_forge_vector(&put.property(urids.properties[item]), sizeof(std::int32_t),
                          urids.atomInt, audio::kSequenceStepCount, toldSteps.data());
    due[item] = false;
}

void SequencerReport::write(PropertyPut& put, const plugin::InstrumentCore& core) {
    // Published by the block that has just ended, on this same thread.
    instrument::PlayState play;
    // One snapshot serves every comparison below, so the properties told in a block belong to the
    // same moment.
    core.readSequencer(play);
    if ((due[Running] || play.running != told.running) && put.fits(PropertyPut::kNumberBytes)) {
        lv2_atom_forge_bool(&put.property(urids.properties[Running]), play.running);
        told.running = play.running;
        due[Running] = false;
    }
    // The order decides which property gets the room first, but each checks for itself: with 100
    // bytes left, changed notes wait while the record step, needing 24, still goes out.
    writeNumber(put, Step, play.playingStep, told.playingStep);
    writeNumber(put, Length, play.length, told.length);
    writeSteps(put, Notes, play.notes, told.notes);
    writeNumber(put, RecordStep, play.recordStep, told.recordStep);
    writeSteps(put, Locks, play.locks, told.locks);
    writeNumber(put, MotionLanes, play.motionLanes, told.motionLanes);
    // A double's 8 bytes fill the value part of kNumberBytes exactly.
    if ((due[Tempo] || play.tempo != told.tempo) && put.fits(PropertyPut::kNumberBytes)) {
        lv2_atom_forge_double(&put.property(urids.properties[Tempo]), play.tempo);
        told.tempo = play.tempo;
        due[Tempo] = false;
    }
}

}  // namespace lv2
