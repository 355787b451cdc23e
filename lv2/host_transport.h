// The host's transport as its time:Position events tell it, read into a report for the
// instrument's follower of a song's transport (audio::TransportFollower).
#pragma once

#include <cstdint>
#include <optional>

#include <lv2/urid/urid.h>

#include "audio/transport_follower.h"
#include "lv2/atom_reader.h"

namespace lv2 {

class HostTransport {
public:
    explicit HostTransport(LV2_URID_Map* map);

    bool isPosition(const AtomRef& atom) const;
    // What a position event says; fields it leaves out, or gives in a form that is no number,
    // stay empty. False, and nothing read, for an atom that is no position.
    bool readPosition(const AtomRef& position, audio::TransportReport& report) const;

private:
    struct Urids {
        LV2_URID atomObject;
        LV2_URID atomBlank;
        LV2_URID atomInt;
        LV2_URID atomLong;
        LV2_URID atomFloat;
        LV2_URID atomDouble;
        LV2_URID position;
        LV2_URID bar;
        LV2_URID barBeat;
        LV2_URID beat;
        LV2_URID beatUnit;
        LV2_URID beatsPerBar;
        LV2_URID beatsPerMinute;
        LV2_URID frame;
        LV2_URID speed;
    };

    // What a position event says, field by field; a field it leaves out stays empty (type 0).
    struct Fields {
        AtomRef bar;
        AtomRef barBeat;
        AtomRef beat;
        AtomRef beatUnit;
        AtomRef beatsPerBar;
        AtomRef beatsPerMinute;
        AtomRef frame;
        AtomRef speed;
    };

    AtomRef* field(Fields& fields, std::uint32_t key) const;
    bool number(const AtomRef& atom, double& value) const;
    std::optional<double> numberOf(const AtomRef& atom) const;

    Urids urids;
};

}  // namespace lv2
