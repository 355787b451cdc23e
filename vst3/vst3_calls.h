// Calling the host's objects: an interface pointer points at the object, whose first member
// points at its table, the FUnknown's three functions and then the interface's own.
#pragma once

#include <travesty/base.h>

namespace vst3 {

template <typename Interface>
struct Vst3Table {
    v3_funknown unknown;
    Interface methods;
};

// The interface's functions, or null for a null object.
template <typename Interface>
const Interface* methodsOf(Interface** object) {
    if (object == nullptr || *object == nullptr) return nullptr;
    return &reinterpret_cast<const Vst3Table<Interface>*>(*object)->methods;
}

template <typename Interface>
const v3_funknown* unknownOf(Interface** object) {
    if (object == nullptr || *object == nullptr) return nullptr;
    return &reinterpret_cast<const Vst3Table<Interface>*>(*object)->unknown;
}

}  // namespace vst3
