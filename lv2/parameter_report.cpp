// Forging the block's report into the host's output buffer.
#include "lv2/parameter_report.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include "lv2/plugin_uris.h"
#include "plugin/parameter_table.h"

namespace lv2 {

namespace {

// An event of an object without properties: its time, atom header and body header.
constexpr std::uint32_t kNoticeBytes = 8 + 8 + 8;

}  // namespace

ParameterReport::ParameterReport(LV2_URID_Map* map) : put(map), sequencer(map), slots(map) {
    lv2_atom_forge_init(&forge, map);
    auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    // The order must follow the fields of Urids, since the list is assigned by position.
    urids = {id(LV2_ATOM__Object),        id(LV2_ATOM__Blank), id(LV2_PATCH__Get),
             id(LV2_STATE__StateChanged), id(LV2_ATOM__Int),   id(kEditsPlayedUri)};
    for (const plugin::ParameterInfo& info : plugin::kSoundParameters) {
        // Building this string may allocate, so it happens here and write() uses only the mapped
        // ids.
        const std::string uri = parameterPropertyUri(info.symbol);
        properties[audio::parameterIndex(info.parameter)] = id(uri.c_str());
    }
    // told holds no values yet; with every parameter due, the first report sends each without
    // relying on it.
    tellAll();
}

bool ParameterReport::isRequest(const AtomRef& atom) const {
    if (atom.type != urids.atomObject && atom.type != urids.atomBlank) return false;
    const ObjectReader object(atom);
    return object.valid() && object.objectType() == urids.patchGet;
}

// Only sets marks, the sending being left to write(). It does not mark the editor's played
// changes, which have their own flag.
void ParameterReport::tellAll() {
    std::fill(std::begin(due), std::end(due), true);
    sequencer.tellAll();
    slots.tellName();
}

void ParameterReport::writeEditsPlayed(const plugin::EditsPlayed& edits) {
    // The property with a vector: its body header and a number per parameter.
    constexpr std::uint32_t kBytes =
        PropertyPut::kPropertyHeadBytes + 8 + (4 * audio::kParameterCount + 7) / 8 * 8;
    // The numbers are padded to whole 8 bytes: three would take 12 bytes and be counted as 16. If
    // they don't fit, the flag stays set and a later block tries again.
    if (!editsPlayedDue || !put.fits(kBytes)) return;
    std::int32_t changes[audio::kParameterCount];
    for (const plugin::ParameterInfo& info : plugin::kSoundParameters)
        changes[plugin::panelPosition(info.parameter)] =
            std::int32_t(edits.playedChange(info.parameter));
    lv2_atom_forge_vector(&put.property(urids.editsPlayed), sizeof(std::int32_t), urids.atomInt,
                          audio::kParameterCount, changes);
    editsPlayedDue = false;
}

void ParameterReport::write(const plugin::InstrumentCore& core, const plugin::EditsPlayed& edits) {
    if (buffer == nullptr) return;
    // The host gives the buffer's size in its atom header.
    LV2_Atom header;
    std::memcpy(&header, buffer, sizeof header);
    // A size of 4096 gives a capacity of 4104. A size close to the 32-bit limit would wrap to a
    // small sum, which the next line catches. The header must be read before the forge writes over
    // it.
    const std::uint32_t capacity = header.size + static_cast<std::uint32_t>(sizeof header);
    if (header.size < sizeof(LV2_Atom_Sequence_Body) || capacity < header.size) return;
    lv2_atom_forge_set_buffer(&forge, static_cast<std::uint8_t*>(buffer), capacity);
    LV2_Atom_Forge_Frame sequence;
    if (lv2_atom_forge_sequence_head(&forge, &sequence, 0) == 0) return;
    slots.writeResults(forge, put);
    // Without room for its 24 bytes the notice stays pending for a later block.
    if (stateChanged && forge.offset + kNoticeBytes <= forge.size) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urids.stateChanged);
        lv2_atom_forge_pop(&forge, &object);
        stateChanged = false;
    }
    // The put gets only the room that the slot results and the notice left.
    put.begin(forge.size - forge.offset);
    bool allTold = true;
    for (int p = 0; p < audio::kParameterCount; ++p) {
        const float value = core.playingValue(static_cast<audio::VaParameter>(p));
        if (!due[p] && value == told[p]) continue;
        // Those already sent have told updated and due cleared, so the next block passes over them
        // unless they changed and goes on with the rest.
        if (!put.fits(PropertyPut::kNumberBytes)) {  // the rest in the next block
            allTold = false;
            break;
        }
        lv2_atom_forge_float(&put.property(properties[p]), value);
        told[p] = value;
        due[p] = false;
    }
    // Held back until no parameter is left over, so the editor never learns that a change has
    // played before the values are out.
    if (allTold) {
        writeEditsPlayed(edits);
        sequencer.write(put, core);
        slots.writeName(put, core);
    }
    // The put must be finished before the sequence that encloses it is closed.
    put.finish(forge);
    lv2_atom_forge_pop(&forge, &sequence);
}

}  // namespace lv2
