// Walking a sequence's events and an object's properties within their bounds.
#include "lv2/atom_reader.h"

#include <algorithm>

#include <lv2/atom/atom.h>

namespace lv2 {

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

// An event is its time and an atom; a property its key, its context and an atom.
constexpr std::uint64_t kEventHead = sizeof(std::int64_t);
constexpr std::uint64_t kPropertyHead = 2 * sizeof(std::uint32_t);

// The item at `offset` of an area of `size` bytes: `head` bytes, then an atom. Returns where the
// item starts and moves `offset` to the next item, on the next 8-byte boundary; null once no item
// is left whole, `offset` then staying at the end. The sum is taken in 64 bits from terms below
// 2^33, so it cannot wrap, and it moves forward by at least the head and the atom's header.
const std::uint8_t* nextItem(const std::uint8_t* area, std::uint64_t size, std::uint64_t& offset,
                             std::uint64_t head, AtomRef& atom) {
    if (offset >= size || size - offset < head ||
        !readAtom(area + offset + head, size - offset - head, atom)) {
        offset = size;
        return nullptr;
    }
    const std::uint8_t* item = area + offset;
    const std::uint64_t used = head + sizeof(LV2_Atom) + atom.size;
    offset = std::min(size, offset + ((used + 7) & ~std::uint64_t{7}));
    return item;
}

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
    const std::uint8_t* event = nextItem(events, size, offset, kEventHead, atom);
    if (event == nullptr) return false;
    std::memcpy(&frames, event, sizeof frames);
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
    const std::uint8_t* property = nextItem(body, size, offset, kPropertyHead, value);
    if (property == nullptr) return false;
    std::memcpy(&key, property, sizeof key);
    return true;
}

}  // namespace lv2
