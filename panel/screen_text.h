// How the status screen's lines fit it. A line is written from x 506 and the screen ends at 913, so
// a line of text at glyph scale 2 holds 34 characters. A line wider than that ends with "..", save
// the message line: a message wider than the screen stands still for a moment, then scrolls to its
// end and stands there, and it shows for as long as that takes.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

// Where the status screen's lines start, and the screen's right edge.
inline constexpr int kStatusTextLeft = 506;
inline constexpr int kStatusScreenRight = 913;
// The size of the status screen's message line (home page, first row).
inline constexpr int kStatusMessageSize = 17;

// Whether text at that size fits on a line of the status screen.
bool fitsStatusScreen(const std::string& text, int size);
// The text as a line of the status screen shows it: whole when it fits, else as many characters
// as fit with "..".
std::string fittedToStatusScreen(const std::string& text, int size);

// How far (in canvas pixels, to the left) a message that has shown for ageMs has scrolled: 0 for
// one that fits.
int messageScroll(const std::string& text, std::uint32_t ageMs);
// How long a message must show for its last character to have stood on the screen a while.
std::uint32_t messageReadingMs(const std::string& text);

// The sample rate as the screens write it, in kilohertz: 48, 44.1, 11.025.
std::string kilohertz(int sampleRate);
// The export page's format line for the output's sample rate, in the longest wording that fits.
std::string exportFormatLine(int sampleRate);

}  // namespace panel
