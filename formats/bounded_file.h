// Reading files that come from outside with a bound on what is read: only regular files, never
// more than a given number of bytes, and a clean false on any error (a folder, a pipe, an I/O
// error).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace formats {

// The whole file into text; false when it cannot be read or holds more than maxBytes.
bool readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text);

// At most the first maxBytes of the file into text; false when it cannot be read.
bool readFileHead(const std::filesystem::path& path, std::size_t maxBytes, std::string& text);

}  // namespace formats
