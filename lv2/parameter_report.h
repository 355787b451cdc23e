// The parameters as they play, told to the host: the parameter's property (urn:kelo:va#<port
// symbol>, an atom:Float) in the block's report on the notification output (one patch:Put, see
// property_put.h) for each parameter whose value changed since it was last told, and for all of
// them after a restore or when the host asks with a patch:Get. A host's input control ports are
// the host's own; this is how the plugin tells what it plays after a state or preset load, a MIDI
// controller or a lock moved a parameter. Once every parameter due is told, the sequencer's
// report and the performance's name follow in the same message.
#pragma once

#include <cstdint>

#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include "audio/va_parameter.h"
#include "lv2/atom_reader.h"
#include "lv2/property_put.h"
#include "lv2/sequencer_report.h"
#include "lv2/slot_report.h"
#include "plugin/edits_played.h"
#include "plugin/instrument_core.h"

namespace lv2 {

class ParameterReport {
public:
    explicit ParameterReport(LV2_URID_Map* map);

    void connect(void* data) { buffer = data; }
    bool isRequest(const AtomRef& atom) const;  // a patch:Get of the plugin
    // Every parameter is told again in the next report.
    void tellAll();
    // What came of a patch slot request, told first in the next report. Real-time.
    void tellSlot(const plugin::SlotResult& result) { slots.tell(result); }
    // The host is told (state:StateChanged) that what a save holds changed from inside the
    // plugin, so that it counts its project as changed. Real-time.
    void tellStateChanged() { stateChanged = true; }
    // Which of the editor's knob changes have played is told (kEditsPlayedUri), after the
    // parameters' values. Real-time.
    void tellEditsPlayed() { editsPlayedDue = true; }
    // Writes the block's report into the connected buffer, as many messages as the size the host
    // gave it holds; the rest wait for the next block. Never allocates.
    void write(const plugin::InstrumentCore& core, const plugin::EditsPlayed& edits);

private:
    struct Urids {
        LV2_URID atomObject;
        LV2_URID atomBlank;
        LV2_URID patchGet;
        LV2_URID stateChanged;
        LV2_URID atomInt;
        LV2_URID editsPlayed;
    };

    // After every parameter's value: the editor's changes played, if it fits.
    void writeEditsPlayed(const plugin::EditsPlayed& edits);

    Urids urids;
    LV2_Atom_Forge forge;
    PropertyPut put;
    LV2_URID properties[audio::kParameterCount];  // by parameter id
    SequencerReport sequencer;
    SlotReport slots;
    void* buffer = nullptr;
    bool stateChanged = false;
    bool editsPlayedDue = false;
    float told[audio::kParameterCount];
    bool due[audio::kParameterCount];
};

}  // namespace lv2
