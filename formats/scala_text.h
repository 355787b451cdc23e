// What the scale (.scl) and keyboard mapping (.kbm) readers share: the files' lines (ended by LF,
// CR LF or a lone CR, comments starting with '!'), the value that opens a line (anything after it
// and white space is ignored), the numbers they hold, and the errors they give, always with the
// line they concern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "audio/tuning.h"

namespace formats::scala {

// Both files are small: the largest scale this program takes has 1024 pitch lines. A file larger
// than this is no scale or mapping. Lines may be as long as the file (a description is cut,
// audio::kMaxScaleDescriptionBytes), but a value longer than 64 characters is refused.
inline constexpr std::size_t kMaxFileBytes = 1u << 20;

class Lines {
public:
    explicit Lines(std::string_view text) : rest(text) {}
    // The next line (without its end), numbered from 1; false after the last.
    bool next(std::string_view& line);
    int number() const { return count; }

private:
    std::string_view rest;
    int count = 0;
    bool ended = false;
};

bool isComment(std::string_view line);
// Only spaces and tabs.
bool isBlank(std::string_view line);
// The first run of characters other than spaces and tabs, after any of them.
std::string_view firstToken(std::string_view line);

// A whole decimal integer with an optional sign, within [low, high]; a reason in words otherwise
// ("is not a whole number", "is above 127"), naming the value as `what`.
bool parseInteger(std::string_view token, std::int64_t low, std::int64_t high, const char* what,
                  std::int64_t& value, std::string& why);
// A pitch line's value: cents when it holds a period, otherwise a ratio "a/b" or an integer "a"
// (a/1). Refused with a reason: anything else, a negative or zero ratio, a zero denominator,
// terms above 2^64 − 1, cents beyond ±kMaxPitchCents.
bool parsePitch(std::string_view token, audio::ScalePitch& pitch, std::string& why);
// A positive decimal number such as "440", "440." or "261.6255653".
bool parseFrequency(std::string_view token, double& hz, std::string& why);

// The normalised text of a pitch, which parsePitch reads back to the same pitch: "a/b", or the
// cents in the shortest form that reads back exactly, always with a period.
std::string pitchText(const audio::ScalePitch& pitch);
// A mapping entry: its degree, or "x".
std::string degreeText(std::int32_t degree);
// The shortest decimal text that reads back to the same number.
std::string exactDecimal(double value);

// "line 7: " and the reason.
std::string lineError(int line, const std::string& reason);
// The reason a text cannot be a scale or mapping file at all: empty, too large, or holding a NUL
// byte (binary data); empty when it may be one.
std::string textProblem(std::string_view text);
// Reads a file for a reader, bounded by kMaxFileBytes; false with a reason in words.
bool readFile(const std::filesystem::path& path, std::string& text, std::string& why);

}  // namespace formats::scala
