// Atomic replacement of a file through a partial file beside it.
#include "formats/atomic_file.h"

#include <fstream>
#include <system_error>

namespace formats {

bool replaceFileAtomically(const std::filesystem::path& path,
                           const std::function<bool(std::ostream&)>& write) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    if (error) return false;
    fs::path partial = path;
    partial += ".saving";
    bool written = false;
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        written = write(file);
        file.close();
        written = written && !file.fail();
    }
    if (written) {
        fs::rename(partial, path, error);
        written = !error;
    }
    if (!written) fs::remove(partial, error);
    return written;
}

}  // namespace formats
