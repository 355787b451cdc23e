// Lines, values and numbers of the scale and keyboard mapping files. Every number is read by hand
// or with std::from_chars, digit by digit with bounds, so that no locale, no overflow and no
// special value ("inf", "nan", exponents) gets through.
#include "formats/scala_text.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "formats/bounded_file.h"

namespace formats::scala {

namespace {

// Splits the text of scale and mapping files into lines and tokens, converts the tokens to
// numbers, and writes numbers back as text. A reader gets its text from readFile, passes it to
// textProblem, then walks it with Lines and hands firstToken's result to a parse function. Lines
// and tokens are views into that text, which must outlive them. The parse functions check a
// token's length and form before converting it, and set their result only on success.
constexpr std::size_t kShownTokenBytes = 32;
// No number of the two files needs more characters: a ratio of two 20-digit terms, or cents with
// more fraction digits than a double holds. A longer value is refused, whatever its digits.
constexpr std::size_t kMaxValueBytes = 64;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// A token as an error message shows it: quoted, cut, and without bytes a terminal would act on.
std::string shown(std::string_view token) {
    std::string text = "'";
    for (std::size_t i = 0; i < token.size() && i < kShownTokenBytes; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        text.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
    }
    if (token.size() > kShownTokenBytes) text += "...";
    return text + "'";
}

// Digits into an unsigned 64-bit number; false when it does not fit.
bool digitsValue(std::string_view digits, std::uint64_t& value) {
    value = 0;
    for (const char c : digits) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. With value
        // 1844674407370955161, a digit 5 passes and gives exactly 2^64 − 1; a digit 6 lowers the
        // limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// [sign] digits '.' digits, with at least one digit: the form of a value in cents.
bool centsForm(std::string_view token) {
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
    const std::size_t period = token.find('.');
    if (period == std::string_view::npos) return false;
    const std::string_view whole = token.substr(0, period);
    const std::string_view fraction = token.substr(period + 1);
    const bool wholeOk = whole.empty() || allDigits(whole);
    const bool fractionOk = fraction.empty() || allDigits(fraction);
    // Either side of the period may be empty but not both: "5." and ".5" pass, "." does not.
    return wholeOk && fractionOk && (whole.size() + fraction.size()) > 0;
}

// A decimal in the form above, sign included, as a double; false when it is out of range.
bool decimalValue(std::string_view token, double& value) {
    // std::from_chars takes a minus sign but no plus sign, so the plus has to go first.
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    return result.ec == std::errc() && result.ptr == token.data() + token.size() &&
           std::isfinite(value);
}

// The reason a value is too long to be a number, when it is.
bool overlong(std::string_view token, const std::string& what, std::string& why) {
    if (token.size() <= kMaxValueBytes) return false;
    why = what + " " + shown(token) + " is longer than the " + std::to_string(kMaxValueBytes) +
          " characters a number may have";
    return true;
}

}  // namespace

bool Lines::next(std::string_view& line) {
    // A line end at the very end of the text opens no further line: "a\n" gives one line, "a\n\nb"
    // gives three, the middle one empty.
    if (rest.empty()) return false;
    ++count;
    const std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        line = rest;
        rest = {};
        return true;
    }
    line = rest.substr(0, end);
    // CR LF must be consumed as one end; taken separately, the LF would yield an extra empty line
    // and shift the reported line numbers.
    const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
    rest.remove_prefix(end + (crlf ? 2 : 1));
    return true;
}

// Looks at the first byte only, so a '!' after a space is ordinary content; scalaScaleText relies
// on this.
bool isComment(std::string_view line) {
    return !line.empty() && line[0] == '!';
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view firstToken(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    line.remove_prefix(start);
    // When no white space follows, find_first_of gives npos and substr keeps the rest of the line.
    return line.substr(0, line.find_first_of(" \t"));
}

bool parseInteger(std::string_view token, std::int64_t low, std::int64_t high, const char* what,
                  std::int64_t& value, std::string& why) {
    if (overlong(token, what, why)) return false;
    std::string_view digits = token;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    std::uint64_t magnitude = 0;
    // Also refuses an empty token and a lone sign, since allDigits is false for empty text.
    if (!allDigits(digits)) {
        why = std::string(what) + " " + shown(token) + " is not a whole number";
        return false;
    }
    // Any magnitude past 2^62 is beyond every bound here.
    constexpr std::uint64_t kLargest = std::uint64_t(1) << 62;
    // Clamping, rather than failing, lets a huge number reach the range check and get its "is
    // outside" message. It also keeps the cast and the negation below free of overflow. This holds
    // only while low and high lie strictly within ±2^62; a wider bound could accept the clamped
    // value.
    if (!digitsValue(digits, magnitude) || magnitude > kLargest) magnitude = kLargest;
    const std::int64_t signedValue =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (signedValue < low || signedValue > high) {
        why = std::string(what) + " " + shown(token) + " is outside " + std::to_string(low) +
              " to " + std::to_string(high);
        return false;
    }
    value = signedValue;
    return true;
}

bool parsePitch(std::string_view token, audio::ScalePitch& pitch, std::string& why) {
    if (token.empty()) {
        why = "a pitch is missing (the line is empty)";
        return false;
    }
    if (overlong(token, "the pitch", why)) return false;
    // The period decides the kind before any slash is looked at: "3.0/2" is tried as cents and
    // refused, because "0/2" is not all digits.
    if (token.find('.') != std::string_view::npos) {
        double cents = 0.0;
        if (!centsForm(token)) {
            why = shown(token) + " is neither a ratio nor a value in cents";
            return false;
        }
        // Written as a negated <= so that a NaN would be refused too; a plain > would let it
        // through.
        if (!decimalValue(token, cents) || !(std::fabs(cents) <= audio::kMaxPitchCents)) {
            why = "the value in cents " + shown(token) + " lies beyond the " +
                  std::to_string(static_cast<int>(audio::kMaxPitchCents)) +
                  " cents this program takes either way";
            return false;
        }
        // Zero terms mark a pitch given in cents; no accepted ratio can have them, as both are
        // refused further down.
        pitch = {cents, 0, 0};
        return true;
    }
    if (token[0] == '-') {
        why = "the ratio " + shown(token) + " is negative";
        return false;
    }
    const std::size_t slash = token.find('/');
    const std::string_view top = token.substr(0, slash);
    // Without a slash the whole token is the numerator over 1, so "2" becomes 2/1, or 1200 cents.
    const std::string_view bottom =
        slash == std::string_view::npos ? std::string_view("1") : token.substr(slash + 1);
    if (bottom.find('/') != std::string_view::npos) {
        why = "the ratio " + shown(token) + " has more than one slash";
        return false;
    }
    // Catches the empty terms of "3/" and "/2" and a leading plus sign. digitsValue subtracts '0'
    // unchecked, so it must run only after this.
    if (!allDigits(top) || !allDigits(bottom)) {
        why = shown(token) + " is neither a ratio nor a value in cents";
        return false;
    }
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 0;
    if (!digitsValue(top, numerator)) {
        why = "a ratio's numerator is larger than 18446744073709551615";
        return false;
    }
    if (!digitsValue(bottom, denominator)) {
        why = "a ratio's denominator is larger than 18446744073709551615";
        return false;
    }
    // Both zero checks must come before the division and the logarithm, which would otherwise give
    // an infinity or a NaN.
    if (denominator == 0) {
        why = "a ratio's denominator is 0";
        return false;
    }
    if (numerator == 0) {
        why = "a ratio of 0 is no pitch";
        return false;
    }
    // Both terms are below 2^64: the ratio lies within ±76 800 cents.
    const double ratio = static_cast<double>(numerator) / static_cast<double>(denominator);
    // 3/2 gives 1200 × log2(1.5), about 701.955 cents. The terms are kept as written, not reduced,
    // so that pitchText can write 6/4 back as 6/4 instead of a rounded value.
    pitch = {1200.0 * std::log2(ratio), numerator, denominator};
    return true;
}

bool parseFrequency(std::string_view token, double& hz, std::string& why) {
    if (overlong(token, "the frequency", why)) return false;
    double value = 0.0;
    // centsForm allows a sign, so signs are ruled out here first; allDigits adds the form without
    // a period, such as "440".
    const bool unsignedForm = !token.empty() && token[0] != '-' && token[0] != '+' &&
                              (allDigits(token) || centsForm(token));
    if (!unsignedForm) {
        why = "the frequency " + shown(token) + " is not a decimal number";
        return false;
    }
    // Zero has a valid form ("0" or "0.0") and is refused only here.
    if (!decimalValue(token, value) || !(value > 0.0) || value > audio::kMaxReferenceHz) {
        why = "the frequency " + shown(token) + " is not above 0 and at most 1000000 Hz";
        return false;
    }
    hz = value;
    return true;
}

std::string exactDecimal(double value) {
    char buffer[512];
    // Fixed notation matters because centsForm accepts no exponent: 1e-7 has to be written as
    // 0.0000001.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    return std::string(buffer, result.ptr);
}

std::string pitchText(const audio::ScalePitch& pitch) {
    if (pitch.isRatio()) {
        return std::to_string(pitch.numerator) + "/" + std::to_string(pitch.denominator);
    }
    std::string text = exactDecimal(pitch.cents);
    // A whole number of cents comes out without a period: 700 would be read back as the ratio
    // 700/1, while "700.0" stays cents.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string degreeText(std::int32_t degree) {
    return degree == audio::KeyboardMapping::kUnmapped ? "x" : std::to_string(degree);
}

std::string lineError(int line, const std::string& reason) {
    return "line " + std::to_string(line) + ": " + reason;
}

std::string textProblem(std::string_view text) {
    if (text.empty()) return "the file is empty";
    if (text.size() > kMaxFileBytes) {
        return "the file is larger than the " + std::to_string(kMaxFileBytes) +
               " bytes a scale or mapping may have";
    }
    if (text.find('\0') == std::string_view::npos) return {};
    Lines lines(text);
    std::string_view line;
    // A NUL is known to be present and is never a line end, so the loop stops at the line holding
    // it and number() names that line.
    while (lines.next(line)) {
        if (line.find('\0') != std::string_view::npos) break;
    }
    return lineError(lines.number(), "a NUL byte: this is no text file");
}

bool readFile(const std::filesystem::path& path, std::string& text, std::string& why) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        why = "no such file";
        return false;
    }
    // Checked before opening, since opening a pipe could block and a device may have no end.
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a regular file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A failed size query is not refused here; the read below gets the same limit, which also
    // matters if the file grows after this check.
    if (!error && size > kMaxFileBytes) {
        why = "the file is larger than the " + std::to_string(kMaxFileBytes) +
              " bytes a scale or mapping may have";
        return false;
    }
    if (!readBoundedFile(path, kMaxFileBytes, text)) {
        why = "the file cannot be read";
        return false;
    }
    return true;
}

}  // namespace formats::scala
