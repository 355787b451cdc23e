// Replacing a file so that it is either the old one or the complete new one: the text is written
// into a file beside it, which is renamed over it only once every byte is written. A failed write
// leaves the old file as it was and removes the partial one.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

namespace formats {

// write fills the stream and says whether it succeeded; the folder is made when missing.
bool replaceFileAtomically(const std::filesystem::path& path,
                           const std::function<bool(std::ostream&)>& write);

}  // namespace formats
