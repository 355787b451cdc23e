// The sequencer as it plays, told to the editor on the notification output after the parameters'
// report: whether it runs, the step playing, the pattern's length, its notes, the record step, its
// locks and motion lanes, and the tempo,
// each a patch:Set of its property in plugin_uris.h, sent when it changed since last told and all
// of them when the host asks or after a restore.
#pragma once

#include <cstdint>

#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include "audio/va_parameter.h"
#include "plugin/instrument_core.h"

namespace plugin {

class SequencerReport {
public:
    explicit SequencerReport(LV2_URID_Map* map);

    void tellAll();
    // Appends what changed to the forge's open sequence, each message only when it fits whole;
    // the rest waits for the next block. Never allocates.
    void write(LV2_Atom_Forge& forge, const InstrumentCore& core);

private:
    enum Item { Running, Step, Length, Notes, RecordStep, Locks, MotionLanes, Tempo, kItems };

    // A whole number told when due or changed, if its message fits.
    void writeNumber(LV2_Atom_Forge& forge, Item item, std::int32_t value, std::int32_t& told);
    // A vector of a whole number per step, the same way.
    void writeSteps(LV2_Atom_Forge& forge, Item item,
                    const std::int32_t (&values)[audio::kSequenceStepCount],
                    std::int32_t (&told)[audio::kSequenceStepCount]);

    void beginSet(LV2_Atom_Forge& forge, LV2_Atom_Forge_Frame& object, LV2_URID property) const;

    struct Urids {
        LV2_URID patchSet;
        LV2_URID patchProperty;
        LV2_URID patchValue;
        LV2_URID atomBool;
        LV2_URID atomInt;
        LV2_URID atomDouble;
        LV2_URID properties[kItems];
    };

    Urids urids;
    bool due[kItems] = {};
    bool toldRunning = false;
    std::int32_t toldStep = -1;
    std::int32_t toldLength = 0;
    std::int32_t toldRecordStep = -1;
    std::int32_t toldLocks[audio::kSequenceStepCount] = {};
    std::int32_t toldMotionLanes = 0;
    float toldTempo = 0.0f;
    std::int32_t toldNotes[audio::kSequenceStepCount] = {};
};

}  // namespace plugin
