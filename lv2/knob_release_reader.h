// The editor's release of a knob as it arrives on the event input (plugin_uris.h): an object of
// the release's type whose port, value and change number all lie inside it and are of their
// types, the port a sound parameter's and the number not 0. Anything else is no release, and
// changes nothing.
#pragma once

#include <cstdint>

#include <lv2/urid/urid.h>

#include "audio/va_parameter.h"
#include "lv2/atom_reader.h"

namespace lv2 {

struct KnobRelease {
    audio::VaParameter parameter = audio::VaParameter::Count;
    float value = 0.0f;
    std::uint32_t change = 0;
};

class KnobReleaseReader {
public:
    explicit KnobReleaseReader(LV2_URID_Map* map);

    // The release the atom holds; false for one that is not a whole, valid release. Real-time.
    bool read(const AtomRef& atom, KnobRelease& out) const;

private:
    LV2_URID atomObject;
    LV2_URID atomBlank;
    LV2_URID atomFloat;
    LV2_URID atomInt;
    LV2_URID releaseType;
    LV2_URID knobPort;
    LV2_URID knobValue;
    LV2_URID knobChange;
};

}  // namespace lv2
