// The UTF-16 strings of the VST3 ABI from and to the UTF-8 of the rest of the program. Characters
// beyond the basic multilingual plane, and broken sequences, become '?'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vst3 {

// Writes at most `size` units with the terminating zero; nothing when size is 0.
void toUtf16(const char* text, std::int16_t* out, std::size_t size);
// Reads up to the terminating zero, or `most` units without one.
std::string fromUtf16(const std::int16_t* text, std::size_t most);

// A fixed-size char field from a string, cut at a character's edge, always terminated.
void copyField(char* out, std::size_t size, const char* text);

}  // namespace vst3
