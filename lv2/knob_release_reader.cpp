// Reading a knob's release property by property, within its bounds.
#include "lv2/knob_release_reader.h"

#include <cmath>

#include <lv2/atom/atom.h>

#include "lv2/plugin_uris.h"
#include "lv2/port_numbers.h"

namespace lv2 {

// Maps every URI once, so that read() only compares integers and never calls back into the host on
// the playing thread.
KnobReleaseReader::KnobReleaseReader(LV2_URID_Map* map)
    : atomObject(map->map(map->handle, LV2_ATOM__Object)),
      atomBlank(map->map(map->handle, LV2_ATOM__Blank)),
      atomFloat(map->map(map->handle, LV2_ATOM__Float)),
      atomInt(map->map(map->handle, LV2_ATOM__Int)),
      releaseType(map->map(map->handle, kKnobReleaseUri)),
      knobPort(map->map(map->handle, kKnobPortUri)),
      knobValue(map->map(map->handle, kKnobValueUri)),
      knobChange(map->map(map->handle, kKnobChangeUri)) {}

bool KnobReleaseReader::read(const AtomRef& atom, KnobRelease& out) const {
    // An object may arrive under either type, atom:Blank being the older form, so both are taken.
    if (atom.type != atomObject && atom.type != atomBlank) return false;
    ObjectReader object(atom);
    if (!object.valid() || object.objectType() != releaseType) return false;
    KnobRelease release;
    bool hasValue = false;
    std::uint32_t key = 0;
    AtomRef value;
    // A property with another key or the wrong type or size is skipped and leaves its field as it
    // was; of a repeated one the last valid wins.
    while (object.next(key, value)) {
        const bool whole = value.type == atomInt && value.size == sizeof(std::int32_t);
        if (key == knobPort && whole) {
            release.parameter = addressOfPort(std::uint32_t(atomBody<std::int32_t>(value))).sound();
        } else if (key == knobValue && value.type == atomFloat && value.size == sizeof(float)) {
            release.value = atomBody<float>(value);
            // A NaN or an infinity counts as no value, even after a finite one.
            hasValue = std::isfinite(release.value);
        } else if (key == knobChange && whole) {
            release.change = std::uint32_t(atomBody<std::int32_t>(value));
        }
    }
    // The defaults stand for what is missing: a release without a change number still has 0 and is
    // refused.
    if (release.parameter == audio::VaParameter::Count || !hasValue || release.change == 0)
        return false;
    // Written only after every check, so a refused atom leaves the caller's release untouched.
    out = release;
    return true;
}

}  // namespace lv2
