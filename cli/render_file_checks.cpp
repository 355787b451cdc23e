// The renderer's checks of its input and output files, by their first bytes.
#include "cli/render_file_checks.h"

#include <string>
#include <system_error>

#include "formats/bounded_file.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr char kPatchHeader[] = "KELO_VA_PATCH";
// White space a writer might have put before the header, and the header itself.
constexpr std::size_t kPatchHeadBytes = 256;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool startsAsPatchFile(const fs::path& path) {
    std::string head;
    if (!formats::readFileHead(path, kPatchHeadBytes, head)) return false;
    std::size_t at = 0;
    while (at < head.size() && isSpace(head[at]))
        ++at;
    const std::string header = kPatchHeader;
    if (head.compare(at, header.size(), header) != 0) return false;
    const std::size_t after = at + header.size();
    return after == head.size() || isSpace(head[after]);
}

bool safeToReplaceWithWave(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);  // what a link points to
    // Other kinds of file (folders, devices) are the writer's to refuse.
    if (!fs::exists(status) || !fs::is_regular_file(status)) return true;
    if (fs::file_size(path, error) == 0 && !error) return true;
    std::string head;
    if (!formats::readFileHead(path, 12, head) || head.size() < 12) return false;
    return head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "WAVE") == 0;
}

}  // namespace cli
