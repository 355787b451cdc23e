// Turtle literals the bundle's files write.
#pragma once

#include <string>

namespace lv2 {

// A Turtle decimal that reads back as exactly this float: the shortest digits that do.
std::string ttlDecimal(float value);
// A one-line string literal: quote, backslash and line breaks escaped.
std::string ttlString(const std::string& text);

}  // namespace lv2
