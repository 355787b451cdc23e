// Sealing a saved state and checking the seal.
#include "plugin/state_seal.h"

#include <cstdint>

namespace plugin {

namespace {

constexpr std::string_view kPromise = "SEALED 1\n";
constexpr std::string_view kPromiseKey = "SEALED";
constexpr std::string_view kEndKey = "END ";

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

// The end line that proves the `sealed` bytes before it.
std::string endLine(std::string_view sealed) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t hash = fnv1a(sealed);
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    return "END " + std::to_string(sealed.size()) + " " + hex + "\n";
}

// Where the second line starts: after the first newline, or at the end.
std::size_t secondLine(std::string_view text) {
    const std::size_t newline = text.find('\n');
    return newline == std::string_view::npos ? text.size() : newline + 1;
}

// Whether the last line, with or without its newline, is an end line's key: the patch writer
// writes no such line, so only a sealed state has one.
bool endsWithEndLine(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const std::size_t newline = text.rfind('\n');
    const std::string_view last =
        newline == std::string_view::npos ? text : text.substr(newline + 1);
    return last.substr(0, kEndKey.size()) == kEndKey;
}

}  // namespace

std::string sealState(std::string_view patch) {
    const std::size_t split = secondLine(patch);
    std::string text;
    text.reserve(patch.size() + kPromise.size() + 48);
    text.append(patch.substr(0, split));
    text.append(kPromise);
    text.append(patch.substr(split));
    text.append(endLine(text));
    return text;
}

StateSeal openState(std::string_view text, std::string& patch) {
    const std::size_t promise = secondLine(text);
    const std::string_view rest = text.substr(promise);
    // A state whose promise is damaged or gone still shows by its end line that it was sealed.
    if (rest.substr(0, kPromiseKey.size()) != kPromiseKey)
        return endsWithEndLine(text) ? StateSeal::Broken : StateSeal::Absent;
    if (rest.substr(0, kPromise.size()) != kPromise || text.back() != '\n') {
        return StateSeal::Broken;
    }
    // The last line starts after the newline before the final one; it may not be the promise.
    const std::size_t body = promise + kPromise.size();
    const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
    if (last < body || text.substr(last) != endLine(text.substr(0, last))) {
        return StateSeal::Broken;
    }
    patch.assign(text.substr(0, promise));
    patch.append(text.substr(body, last - body));
    return StateSeal::Whole;
}

}  // namespace plugin
