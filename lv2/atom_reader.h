// Checked reading of the atoms a host hands over. The LV2 utility macros trust every size they
// meet: a property claiming nearly 4 GB wraps their 32-bit sums to an offset that never moves on,
// and an object shorter than its header is read past its end. Here every event, object and
// property is bounded by what encloses it, sums are taken in 64 bits so they cannot wrap, and
// every step moves forward by at least a header. Headers are copied out rather than read through
// wider pointers, so buffers aligned to 4 bytes only, as some hosts hand over, read as well.
#pragma once

#include <cstdint>
#include <cstring>

namespace lv2 {

// An atom whose whole body lies inside what encloses it.
struct AtomRef {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    const std::uint8_t* body = nullptr;
};

// A number atom's body; only for an atom whose size the caller checked against T.
template <typename T>
T atomBody(const AtomRef& atom) {
    T value;
    std::memcpy(&value, atom.body, sizeof value);
    return value;
}

// The events of the atom sequence at the start of an input port's buffer of `capacity` bytes.
// A sequence claiming more than its buffer holds is read as far as the buffer reaches.
class SequenceReader {
public:
    SequenceReader(const void* buffer, std::uint64_t capacity, std::uint32_t sequenceType);
    // The next event lying wholly inside the sequence, in order. False once none is left, and
    // from an event running past the sequence's end on: where the next one starts is unknown.
    bool next(std::int64_t& frames, AtomRef& atom);

private:
    const std::uint8_t* events = nullptr;
    std::uint64_t size = 0;  // bytes of events
    std::uint64_t offset = 0;
};

// An object atom (atom:Object or atom:Blank) and its properties.
class ObjectReader {
public:
    explicit ObjectReader(const AtomRef& object);
    // False for a body shorter than the object header: it has no type and no properties.
    bool valid() const { return whole; }
    std::uint32_t objectType() const { return otype; }
    // The next property whose value lies wholly inside the object. False once none is left, and
    // from a property running past the object's end on.
    bool next(std::uint32_t& key, AtomRef& value);

private:
    const std::uint8_t* body = nullptr;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    std::uint32_t otype = 0;
    bool whole = false;
};

}  // namespace lv2
