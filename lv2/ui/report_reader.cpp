// A report read through the plugin's own bounded atom reading.
#include "lv2/ui/report_reader.h"

#include <cmath>
#include <cstring>

#include <lv2/atom/atom.h>

#include "lv2/atom_reader.h"

namespace editor {

bool readParameterReport(const MessageUrids& urids, const void* buffer, std::uint32_t size,
                         ParameterValue& result) {
    LV2_Atom header;
    if (buffer == nullptr || size < sizeof header) return false;
    std::memcpy(&header, buffer, sizeof header);
    if (std::uint64_t(header.size) + sizeof header > size) return false;
    if (header.type != urids.atomObject && header.type != urids.atomBlank) return false;
    const plugin::AtomRef atom = {header.type, header.size,
                                  static_cast<const std::uint8_t*>(buffer) + sizeof header};
    plugin::ObjectReader object(atom);
    if (!object.valid() || object.objectType() != urids.patchSet) return false;
    int parameter = -1;
    bool hasValue = false;
    float value = 0.0f;
    std::uint32_t key = 0;
    plugin::AtomRef property;
    while (object.next(key, property)) {
        if (key == urids.patchProperty && property.type == urids.atomUrid &&
            property.size >= sizeof(LV2_URID)) {
            const auto urid = plugin::atomBody<LV2_URID>(property);
            for (int p = 0; p < audio::kParameterCount; ++p) {
                if (urids.properties[p] == urid) parameter = p;
            }
        } else if (key == urids.patchValue && property.type == urids.atomFloat &&
                   property.size >= sizeof(float)) {
            value = plugin::atomBody<float>(property);
            hasValue = std::isfinite(value);
        }
    }
    if (parameter < 0 || !hasValue) return false;
    result = {parameter, value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value)};
    return true;
}

}  // namespace editor
