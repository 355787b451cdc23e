// The host side of the plugin's fuzz targets and their seed writer: a URID map that numbers the
// URIs the plugin knows the same way every time, so that seed files written once keep their
// meaning (other URIs are numbered after them), and the retrieve and store functions of the state
// interface over one property.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fuzzhost {

class UridMap {
public:
    UridMap() {
        for (const char* uri :
             {LV2_ATOM__Sequence, LV2_ATOM__Object,      LV2_ATOM__Blank,
              LV2_ATOM__Int,      LV2_ATOM__Long,        LV2_ATOM__Float,
              LV2_ATOM__Double,   LV2_ATOM__String,      LV2_ATOM__Vector,
              LV2_ATOM__Chunk,    LV2_MIDI__MidiEvent,   LV2_TIME__Position,
              LV2_TIME__bar,      LV2_TIME__barBeat,     LV2_TIME__beat,
              LV2_TIME__beatUnit, LV2_TIME__beatsPerBar, LV2_TIME__beatsPerMinute,
              LV2_TIME__frame,    LV2_TIME__speed,       LV2_BUF_SIZE__sequenceSize,
              "urn:kelo:va#patch"})
            uris.emplace_back(uri);
        mapData = {this, mapUri};
    }
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID_Map* map() { return &mapData; }
    LV2_URID id(const char* uri) {
        for (std::size_t i = 0; i < uris.size(); ++i) {
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        }
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<UridMap*>(handle)->id(uri);
    }

    std::vector<std::string> uris;
    LV2_URID_Map mapData;
};

// One state property: offered to restore, or kept by save.
struct Property {
    LV2_URID key = 0;
    std::string value;
    LV2_URID type = 0;
};

inline const void* retrieveProperty(LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                                    std::uint32_t* type, std::uint32_t* flags) {
    const auto& offered = *static_cast<const Property*>(handle);
    if (key != offered.key) return nullptr;
    *size = offered.value.size();
    *type = offered.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return offered.value.data();
}

inline LV2_State_Status storeProperty(LV2_State_Handle handle, std::uint32_t key, const void* value,
                                      std::size_t size, std::uint32_t type, std::uint32_t) {
    auto& kept = *static_cast<Property*>(handle);
    kept = {key, std::string(static_cast<const char*>(value), size), type};
    return LV2_STATE_SUCCESS;
}

}  // namespace fuzzhost
