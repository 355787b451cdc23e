// One report of the plugin's properties on the notification output: a patch:Put whose body holds
// each property told, with its value. Hosts that read properties (patch:readable) take the body
// as they take a patch:Set; hosts that know patch:Set only for properties they may write (and
// warn of every other one) pass a patch:Put on to the editor without a word. The body is forged
// aside first, so that a report that has nothing to tell sends nothing.
#pragma once

#include <cstdint>

#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

namespace lv2 {

class PropertyPut {
public:
    // Room for the whole report (every parameter, the sequencer, the name), with some to spare.
    static constexpr std::uint32_t kBodyBytes = 4096;
    // What a message takes besides its properties: the event's time, its atom and object
    // headers, the patch:body key and context, and the body's atom and object headers.
    static constexpr std::uint32_t kMessageBytes = 8 + 8 + 8 + 8 + 8 + 8;
    // A property's key and context and its value's atom header, before the value itself.
    static constexpr std::uint32_t kPropertyHeadBytes = 8 + 8;
    // A property whose value is a number of at most 8 bytes.
    static constexpr std::uint32_t kNumberBytes = kPropertyHeadBytes + 8;

    explicit PropertyPut(LV2_URID_Map* map);
    PropertyPut(const PropertyPut&) = delete;
    PropertyPut& operator=(const PropertyPut&) = delete;

    // A new report, whose message may take at most `room` bytes of its output. Never allocates.
    void begin(std::uint32_t room);
    // Whether a property taking `bytes` (kPropertyHeadBytes and the value padded to 8) still fits.
    bool fits(std::uint32_t bytes) const { return forge.offset + bytes <= forge.size; }
    // The forge with the property's key written, for its value; only after fits said yes.
    LV2_Atom_Forge& property(LV2_URID key);
    // Appends the report to the output's open sequence at its first frame, if it tells anything.
    void finish(LV2_Atom_Forge& output);

private:
    // The part of kMessageBytes outside the body, which is forged aside.
    static constexpr std::uint32_t kOutsideBytes = 8 + 8 + 8 + 8;

    LV2_URID patchPut;
    LV2_URID patchBody;
    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame body;
    bool telling = false;
    alignas(8) std::uint8_t bytes[kBodyBytes];
};

}  // namespace lv2
