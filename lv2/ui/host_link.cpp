// Port writes through the host's write function.
#include "lv2/ui/host_link.h"

#include <cstdint>
#include <cstring>

#include <lv2/atom/forge.h>

#include "lv2/port_numbers.h"

namespace lv2 {

// Keeps a reference to urids and not a copy, so the table must outlive the link. Both write and
// touch may be null; the methods test for that before they use them.
HostLink::HostLink(LV2UI_Write_Function write, LV2UI_Controller controller,
                   const LV2UI_Touch* touch, const MessageUrids& urids)
    : write(write), controller(controller), touchFeature(touch), urids(urids) {}

// A gesture arrives as Begin, any number of Changes, then End. The host's touch brackets the
// writes, which lets it tell one hand movement from automation.
void HostLink::knob(const plugin::KnobEdit& edit) const {
    switch (edit.kind) {
        case plugin::KnobEdit::Kind::Begin:
            touch(edit.address, true);
            break;
        case plugin::KnobEdit::Kind::Change:
            setParameter(edit.address, edit.value);
            break;
        case plugin::KnobEdit::Kind::End:
            touch(edit.address, false);
            // Sent after the writes of the gesture, so it follows the last value it speaks of.
            // Addresses that are not sound parameters, and releases whose change number is 0, send
            // no message.
            if (edit.address.isSound() && edit.change != 0) sendKnobRelease(edit);
            break;
    }
}

void HostLink::setParameter(plugin::ParameterAddress address, float value) const {
    if (!address.known() || write == nullptr) return;
    // Format 0 is LV2's plain float for a control port, so the size has to be that of one float.
    write(controller, portOf(address), sizeof value, 0, &value);
}

void HostLink::touch(plugin::ParameterAddress address, bool grabbed) const {
    if (!address.known() || touchFeature == nullptr || touchFeature->touch == nullptr) return;
    touchFeature->touch(touchFeature->handle, portOf(address), grabbed);
}

void HostLink::requestReport() const {
    if (write == nullptr) return;
    // The forge needs a map only for its own atom types; the request uses none of them.
    alignas(8) std::uint8_t buffer[64];
    LV2_Atom_Forge forge = {};
    forge.Object = urids.atomObject;
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    // An object without properties is enough for a patch:Get: 8 bytes of atom header and 8 of
    // object body, well within the buffer. A reference of 0 means that the forge ran out of room.
    const LV2_Atom_Forge_Ref ref = lv2_atom_forge_object(&forge, &frame, 0, urids.patchGet);
    if (ref == 0) return;
    lv2_atom_forge_pop(&forge, &frame);
    sendObject(buffer);
}

// Sends an edit as an object with four integers. The object takes 16 bytes and each field 24 with
// its key and padding, 112 of the 256 in all.
void HostLink::sendSequenceEdit(const plugin::SequenceEdit& edit) const {
    if (write == nullptr) return;
    alignas(8) std::uint8_t buffer[256];
    LV2_Atom_Forge forge = {};
    forge.Object = urids.atomObject;
    forge.Int = urids.atomInt;
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    if (lv2_atom_forge_object(&forge, &frame, 0, urids.sequenceEdit) == 0) return;
    // The order must match urids.editFields, since key and value are paired by index alone.
    const std::int32_t fields[] = {std::int32_t(edit.kind), edit.step, edit.note, edit.velocity};
    for (int f = 0; f < 4; ++f) {
        if (lv2_atom_forge_key(&forge, urids.editFields[f]) == 0 ||
            lv2_atom_forge_int(&forge, fields[f]) == 0)
            return;
    }
    lv2_atom_forge_pop(&forge, &frame);
    sendObject(buffer);
}

void HostLink::sendSlotRequest(const plugin::SlotRequest& request) const {
    if (write == nullptr) return;
    alignas(8) std::uint8_t buffer[256];
    LV2_Atom_Forge forge = {};
    forge.Object = urids.atomObject;
    forge.Int = urids.atomInt;
    forge.String = urids.atomString;
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    // The chain stops at the first write that fails, and the return leaves the request unsent, so
    // the plugin never receives half an object.
    if (lv2_atom_forge_object(&forge, &frame, 0, urids.slotRequest) == 0 ||
        lv2_atom_forge_key(&forge, urids.slotFields[0]) == 0 ||
        lv2_atom_forge_int(&forge, std::int32_t(request.kind)) == 0 ||
        lv2_atom_forge_key(&forge, urids.slotFields[1]) == 0 ||
        lv2_atom_forge_int(&forge, request.slot) == 0)
        return;
    // Only a Save carries a name, which must end in a null character. One too long for the rest of
    // the buffer makes the forge return 0, and nothing is sent.
    if (request.kind == plugin::SlotRequest::Kind::Save &&
        (lv2_atom_forge_key(&forge, urids.slotFields[2]) == 0 ||
         lv2_atom_forge_string(&forge, request.name, std::uint32_t(std::strlen(request.name))) ==
             0))
        return;
    lv2_atom_forge_pop(&forge, &frame);
    sendObject(buffer);
}

// Tells the plugin which port was let go, at what value and under which change number. The port is
// named by its number, the same one setParameter writes to.
void HostLink::sendKnobRelease(const plugin::KnobEdit& release) const {
    if (write == nullptr) return;
    alignas(8) std::uint8_t buffer[128];
    LV2_Atom_Forge forge = {};
    forge.Object = urids.atomObject;
    forge.Int = urids.atomInt;
    forge.Float = urids.atomFloat;
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    if (lv2_atom_forge_object(&forge, &frame, 0, urids.knobRelease) == 0 ||
        lv2_atom_forge_key(&forge, urids.knobPort) == 0 ||
        lv2_atom_forge_int(&forge, std::int32_t(portOf(release.address))) == 0 ||
        lv2_atom_forge_key(&forge, urids.knobValue) == 0 ||
        lv2_atom_forge_float(&forge, release.value) == 0 ||
        lv2_atom_forge_key(&forge, urids.knobChange) == 0 ||
        lv2_atom_forge_int(&forge, std::int32_t(release.change)) == 0)
        return;
    lv2_atom_forge_pop(&forge, &frame);
    sendObject(buffer);
}

// Callers have already checked write and finished the object. The header's size leaves out the
// header itself, so 8 bytes are added: an empty patch:Get with a body of 8 goes out as 16.
void HostLink::sendObject(const void* buffer) const {
    LV2_Atom header;
    std::memcpy(&header, buffer, sizeof header);
    write(controller, kEventsPort, std::uint32_t(sizeof(LV2_Atom) + header.size),
          urids.eventTransfer, buffer);
}

}  // namespace lv2
