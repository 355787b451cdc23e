// The names stored in the 16 patch slots, as last read from their files: the screens show them
// every frame, and a file is read again only when its slot is chosen, saved or loaded.
#pragma once

#include <array>
#include <string>

#include "formats/patch_slots.h"

namespace app {

class SlotNames {
public:
    static constexpr int kSlots = formats::kPatchSlots;

    bool known(int slot) const { return valid(slot) && read[slot]; }
    const std::string& name(int slot) const { return names[valid(slot) ? slot : 0]; }
    void remember(int slot, std::string name) {
        if (!valid(slot)) return;
        names[slot] = std::move(name);
        read[slot] = true;
    }
    void forget(int slot) {
        if (valid(slot)) read[slot] = false;
    }

private:
    static bool valid(int slot) { return slot >= 0 && slot < kSlots; }

    std::array<std::string, kSlots> names;
    std::array<bool, kSlots> read = {};
};

}  // namespace app
