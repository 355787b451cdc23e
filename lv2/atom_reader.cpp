// Walking a sequence's events and an object's properties within their bounds.
#include "lv2/atom_reader.h"

#include <algorithm>

#include <lv2/atom/atom.h>

namespace plugin {

namespace {

// The atom at `at` when its header and body fit in `room` bytes.
bool readAtom(const std::uint8_t* at, std::uint64_t room, AtomRef& atom) {
    LV2_Atom header;
    if (room < sizeof header) return false;
    std::memcpy(&header, at, sizeof header);
    if (header.size > room - sizeof header) return false;
    atom = {header.type, header.size, at + sizeof header};
    return true;
}

// Where the item after one of `used` bytes at `offset` starts: items sit on 8-byte boundaries.
// Both terms stay below 2^33, so the 64-bit sum cannot wrap, and it exceeds offset.
std::uint64_t nextItem(std::uint64_t offset, std::uint64_t used) {
    return offset + ((used + 7) & ~std::uint64_t{7});
}

// An event is its time and an atom; a property its key, its context and an atom.
constexpr std::uint64_t kEventHead = sizeof(std::int64_t);
constexpr std::uint64_t kPropertyHead = 2 * sizeof(std::uint32_t);

}  // namespace

SequenceReader::SequenceReader(const void* buffer, std::uint64_t capacity,
                               std::uint32_t sequenceType) {
    if (buffer == nullptr || capacity < sizeof(LV2_Atom_Sequence)) return;
    const auto* start = static_cast<const std::uint8_t*>(buffer);
    LV2_Atom header;
    std::memcpy(&header, start, sizeof header);
    if (header.type != sequenceType || header.size < sizeof(LV2_Atom_Sequence_Body)) return;
    // A sequence claiming more than its buffer holds is read as far as the buffer reaches.
    const std::uint64_t body = std::min<std::uint64_t>(header.size, capacity - sizeof header);
    events = start + sizeof(LV2_Atom_Sequence);
    size = body - sizeof(LV2_Atom_Sequence_Body);
}

bool SequenceReader::next(std::int64_t& frames, AtomRef& atom) {
    if (offset >= size || size - offset < kEventHead) return false;
    if (!readAtom(events + offset + kEventHead, size - offset - kEventHead, atom)) {
        offset = size;
        return false;
    }
    std::memcpy(&frames, events + offset, sizeof frames);
    offset = std::min(size, nextItem(offset, kEventHead + sizeof(LV2_Atom) + atom.size));
    return true;
}

ObjectReader::ObjectReader(const AtomRef& object) {
    if (object.body == nullptr || object.size < sizeof(LV2_Atom_Object_Body)) return;
    LV2_Atom_Object_Body head;
    std::memcpy(&head, object.body, sizeof head);
    otype = head.otype;
    body = object.body;
    size = object.size;
    offset = sizeof head;
    whole = true;
}

bool ObjectReader::next(std::uint32_t& key, AtomRef& value) {
    if (offset >= size || size - offset < kPropertyHead) return false;
    if (!readAtom(body + offset + kPropertyHead, size - offset - kPropertyHead, value)) {
        offset = size;
        return false;
    }
    std::memcpy(&key, body + offset, sizeof key);
    offset = std::min(size, nextItem(offset, kPropertyHead + sizeof(LV2_Atom) + value.size));
    return true;
}

}  // namespace plugin
