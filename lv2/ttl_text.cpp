/*
 * Turns floats and plain text into the tokens a Turtle file can hold, through std::to_chars and a
 * character-by-character escape.
 */
#include "lv2/ttl_text.h"

#include <charconv>

namespace lv2 {

std::string ttlDecimal(float value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // A whole number prints without a point, and Turtle would read 1 as an integer, so it becomes
    // 1.0; 0.25 stays as it is.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string ttlString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
            case '\\':
                quoted.push_back('\\');
                quoted.push_back(c);
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                quoted.push_back(c);
                break;
        }
    }
    return quoted + "\"";
}

}  // namespace lv2
