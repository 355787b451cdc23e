// The sequencer as it plays, told to the editor in the block's report after the parameters:
// whether it runs, the step playing, the pattern's length, its notes, the record step, its locks
// and motion lanes, and the tempo, each as its property in plugin_uris.h, told when it changed
// since last told and all of them when the host asks or after a restore.
#pragma once

#include <cstdint>

#include <lv2/urid/urid.h>

#include "instrument/play_state.h"
#include "lv2/property_put.h"
#include "plugin/instrument_core.h"

namespace lv2 {

class SequencerReport {
public:
    explicit SequencerReport(LV2_URID_Map* map);

    void tellAll();
    // Adds what changed to the report, each property only when it fits whole; the rest waits
    // for the next block. Never allocates.
    void write(PropertyPut& put, const plugin::InstrumentCore& core);

private:
    enum Item { Running, Step, Length, Notes, RecordStep, Locks, MotionLanes, Tempo, kItems };

    // A whole number told when due or changed, if it fits.
    void writeNumber(PropertyPut& put, Item item, std::int32_t value, std::int32_t& told);
    // A vector of a whole number per step, the same way.
    void writeSteps(PropertyPut& put, Item item, const instrument::PlayState::Steps& values,
                    instrument::PlayState::Steps& told);

    struct Urids {
        LV2_URID atomInt;
        LV2_URID properties[kItems];
    };

    Urids urids;
    bool due[kItems] = {};
    instrument::PlayState told;  // as last told, item by item
};

}  // namespace lv2
