// UTF-8 and UTF-16 of the basic multilingual plane, the only characters names and values use.
#include "vst3/vst3_text.h"

#include <algorithm>
#include <cstring>

namespace vst3 {

namespace {

constexpr char16_t kReplacement = u'?';

// The character starting at text[i]; advances i past it.
char16_t nextCharacter(const unsigned char* text, std::size_t& i) {
    // Bytes are read as unsigned, so the masks and comparisons below work on values from 0 to 255.
    const unsigned lead = text[i++];
    if (lead < 0x80) return static_cast<char16_t>(lead);
    int more = 0;
    unsigned code = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        code = lead & 0x0F;
    } else {
        // One replacement stands for the whole run; the terminating zero is no continuation byte,
        // so the skip stops there.
        while ((text[i] & 0xC0) == 0x80)  // a longer sequence, or a stray continuation
            ++i;
        return kReplacement;
    }
    for (int k = 0; k < more; ++k) {
        // This test also catches the terminating zero, so a sequence cut off by the end of the
        // text is not read past it.
        if ((text[i] & 0xC0) != 0x80) return kReplacement;  // cut short: the next byte stays
        code = (code << 6) | (text[i++] & 0x3F);
    }
    // Two continuation bytes give at most 4 + 6 + 6 = 16 bits, so the cast loses nothing.
    return (code >= 0xD800 && code <= 0xDFFF) ? kReplacement : static_cast<char16_t>(code);
}

// Three bytes are enough because callers pass at most 16 bits: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

void toUtf16(const char* text, std::int16_t* out, std::size_t size) {
    if (out == nullptr || size == 0) return;
    std::size_t written = 0;
    if (text != nullptr) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        std::size_t i = 0;
        // Keeps one unit free for the terminator; with a size of 1 only that is written.
        while (bytes[i] != 0 && written + 1 < size)
            out[written++] = static_cast<std::int16_t>(nextCharacter(bytes, i));
    }
    out[written] = 0;
}

std::string fromUtf16(const std::int16_t* text, std::size_t most) {
    std::string out;
    if (text == nullptr) return out;
    for (std::size_t i = 0; i < most && text[i] != 0; ++i) {
        // Without the unsigned step, a unit from 0x8000 up would be negative and widen to a huge
        // code.
        const auto code = static_cast<std::uint16_t>(text[i]);
        appendUtf8(out, (code >= 0xD800 && code <= 0xDFFF) ? kReplacement : code);
    }
    return out;
}

// Size counts the terminator, and text must not be null. With size 4, "abé" (61 62 C3 A9) starts
// at count 3, backs off from A9 to C3, and leaves "ab".
void copyField(char* out, std::size_t size, const char* text) {
    if (size == 0) return;
    std::size_t count = std::min(std::strlen(text), size - 1);
    // Not inside a character: back off over its continuation bytes.
    while (count > 0 && count < std::strlen(text) &&
           (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
        --count;
    std::memcpy(out, text, count);
    out[count] = '\0';
}

}  // namespace vst3
