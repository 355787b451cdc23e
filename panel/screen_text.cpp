// Fitting, scrolling and the rate's words on the status screen.
#include "panel/screen_text.h"

#include <algorithm>
#include <cstdio>

#include "panel/text.h"

namespace panel {

namespace {

constexpr int kLineWidth = kStatusScreenRight - kStatusTextLeft;
// A message stands this long before it scrolls and after it has, and scrolls this fast: about
// eight characters a second, reading speed.
constexpr std::uint32_t kStandStillMs = 1200;
constexpr std::uint32_t kScrollPixelsPerSecond = 100;

int widthAt(const std::string& text, int size) {
    return textWidth(text, glyphScale(size));
}

int messageOverflow(const std::string& text) {
    return std::max(0, widthAt(text, kStatusMessageSize) - kLineWidth);
}

}  // namespace

bool fitsStatusScreen(const std::string& text, int size) {
    return widthAt(text, size) <= kLineWidth;
}

std::string fittedToStatusScreen(const std::string& text, int size) {
    if (fitsStatusScreen(text, size)) return text;
    std::string cut = text;
    // The dots are measured along with the text, so the result fits with them; the loop ends at an
    // empty string, which leaves just "..".
    while (!cut.empty() && !fitsStatusScreen(cut + "..", size))
        cut.pop_back();
    return cut + "..";
}

int messageScroll(const std::string& text, std::uint32_t ageMs) {
    const int overflow = messageOverflow(text);
    if (overflow == 0 || ageMs <= kStandStillMs) return 0;
    // The early return above keeps this unsigned subtraction from wrapping, and 64 bits hold the
    // product for any age. With 120 pixels of overflow, an age of 1700 ms gives 500 * 100 / 1000 =
    // 50 pixels, and from 2400 ms on the clamp holds 120.
    const std::uint64_t moved =
        static_cast<std::uint64_t>(ageMs - kStandStillMs) * kScrollPixelsPerSecond / 1000;
    return static_cast<int>(std::min<std::uint64_t>(moved, static_cast<std::uint64_t>(overflow)));
}

std::uint32_t messageReadingMs(const std::string& text) {
    const int overflow = messageOverflow(text);
    if (overflow == 0) return 0;
    // Both stands plus the scroll: 120 pixels of overflow need 2400 + 1200 = 3600 ms.
    return 2 * kStandStillMs +
           static_cast<std::uint32_t>(overflow) * 1000u / kScrollPixelsPerSecond;
}

std::string kilohertz(int sampleRate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", sampleRate / 1000.0);
    std::string words = text;
    // The decimal point stops the trimming, so 10000 gives "10" and not "1"; 44100 gives "44.1".
    while (words.back() == '0')
        words.pop_back();
    if (words.back() == '.') words.pop_back();
    return words;
}

std::string exportFormatLine(int sampleRate) {
    const std::string rate = kilohertz(sampleRate) + " KHZ // 24 BIT // ";
    // Longest first: 48 takes MASTER OUTPUT (33 characters), while 44.1 would need 35 and falls to
    // MASTER OUT.
    for (const char* rest : {"MASTER OUTPUT", "MASTER OUT", "MASTER"}) {
        if (fitsStatusScreen(rate + rest, 14)) return rate + rest;
    }
    return fittedToStatusScreen(rate + "MASTER", 14);
}

}  // namespace panel
