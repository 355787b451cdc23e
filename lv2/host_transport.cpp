// Reading the host's time:Position.
#include "lv2/host_transport.h"

#include <cmath>

#include <lv2/atom/atom.h>
#include <lv2/time/time.h>

namespace lv2 {

// Recognises time:Position atoms and turns their fields into optional numbers. The URIs are mapped
// once here, so later calls only compare integers. A read first gathers the raw atom of each known
// key, then converts them one by one, so a field that is missing, of another type or not finite
// stays empty without spoiling the rest. Nothing is remembered between events: each report holds
// what a single event said.
HostTransport::HostTransport(LV2_URID_Map* map) {
    auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    // The list fills the struct by position, so its order has to match the members of Urids; two
    // swapped entries would still compile and misread events.
    urids = {id(LV2_ATOM__Object),         id(LV2_ATOM__Blank),    id(LV2_ATOM__Int),
             id(LV2_ATOM__Long),           id(LV2_ATOM__Float),    id(LV2_ATOM__Double),
             id(LV2_TIME__Position),       id(LV2_TIME__bar),      id(LV2_TIME__barBeat),
             id(LV2_TIME__beat),           id(LV2_TIME__beatUnit), id(LV2_TIME__beatsPerBar),
             id(LV2_TIME__beatsPerMinute), id(LV2_TIME__frame),    id(LV2_TIME__speed)};
}

bool HostTransport::isPosition(const AtomRef& atom) const {
    if (atom.type != urids.atomObject && atom.type != urids.atomBlank) return false;
    const ObjectReader object(atom);
    return object.valid() && object.objectType() == urids.position;
}

// Hosts differ in the number types they send; any of the four will do, at any alignment, with
// the body size its type has. An absent field (type 0) is no number.
bool HostTransport::number(const AtomRef& atom, double& value) const {
    if (atom.type == urids.atomFloat && atom.size == sizeof(float)) {
        value = atomBody<float>(atom);
    } else if (atom.type == urids.atomDouble && atom.size == sizeof(double)) {
        value = atomBody<double>(atom);
    } else if (atom.type == urids.atomInt && atom.size == sizeof(std::int32_t)) {
        value = atomBody<std::int32_t>(atom);
    } else if (atom.type == urids.atomLong && atom.size == sizeof(std::int64_t)) {
        // A double holds whole numbers exactly up to 2 to the power 53; a larger count is rounded.
        value = static_cast<double>(atomBody<std::int64_t>(atom));
    } else {
        return false;
    }
    // value may already hold a NaN or an infinity when this returns false, so it counts only on
    // true; numberOf discards it otherwise.
    return std::isfinite(value);
}

std::optional<double> HostTransport::numberOf(const AtomRef& atom) const {
    double value = 0.0;
    if (!number(atom, value)) return std::nullopt;
    return value;
}

// The pointer leads into the caller's fields, so writing through it fills that slot. An unknown
// key gives null and is passed over.
AtomRef* HostTransport::field(Fields& fields, std::uint32_t key) const {
    if (key == urids.bar) return &fields.bar;
    if (key == urids.barBeat) return &fields.barBeat;
    if (key == urids.beat) return &fields.beat;
    if (key == urids.beatUnit) return &fields.beatUnit;
    if (key == urids.beatsPerBar) return &fields.beatsPerBar;
    if (key == urids.beatsPerMinute) return &fields.beatsPerMinute;
    if (key == urids.frame) return &fields.frame;
    if (key == urids.speed) return &fields.speed;
    return nullptr;
}

bool HostTransport::readPosition(const AtomRef& position, audio::TransportReport& report) const {
    ObjectReader object(position);
    if (!object.valid() || object.objectType() != urids.position) return false;
    Fields fields;
    std::uint32_t key = 0;
    AtomRef atom;
    while (object.next(key, atom)) {
        AtomRef* slot = field(fields, key);
        if (slot != nullptr && slot->body == nullptr) *slot = atom;  // the first of a key counts
    }
    // Cleared only after the type check, so an atom that is no position leaves the caller's report
    // untouched.
    report = audio::TransportReport();
    report.bar = numberOf(fields.bar);
    report.barBeat = numberOf(fields.barBeat);
    report.beat = numberOf(fields.beat);
    report.beatUnit = numberOf(fields.beatUnit);
    report.beatsPerBar = numberOf(fields.beatsPerBar);
    report.beatsPerMinute = numberOf(fields.beatsPerMinute);
    report.frame = numberOf(fields.frame);
    report.speed = numberOf(fields.speed);
    return true;
}

}  // namespace lv2
