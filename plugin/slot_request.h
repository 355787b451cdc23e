// The editor asking the plugin to load one of the 16 patch slots or to save the performance into
// one, and what came of it. The names are the program's: printable ASCII, at most 22 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plugin {

inline constexpr std::size_t kMaxSlotNameBytes = 22;

struct SlotRequest {
    enum class Kind : std::int32_t { Load = 1, Save = 2 };
    Kind kind = Kind::Load;
    std::int32_t slot = 0;                  // 0..15
    char name[kMaxSlotNameBytes + 1] = {};  // a save's name, ended by a NUL
};

struct SlotResult {
    SlotRequest::Kind kind = SlotRequest::Kind::Load;
    std::int32_t slot = 0;
    bool done = false;  // false: an empty or unreadable slot, or a save that could not be written

    // The answer to a request that could not be done.
    static SlotResult notDone(const SlotRequest& request) {
        return {request.kind, request.slot, false};
    }
};

// A request from its fields as a message brings them: a kind of 1 or 2, a slot 0..15 and, for a
// save, a name of 1..22 printable ASCII bytes (trailing NULs allowed; a load's name is ignored).
// False, and out unchanged, for anything else. Real-time.
bool readSlotRequest(std::int32_t kind, std::int32_t slot, const char* name, std::size_t nameBytes,
                     SlotRequest& out);

}  // namespace plugin
