/*
 * Checks a session path in steps, and the first that fails writes its reason into refusal and
 * returns false. The path and its links are checked before anything is created, the folder's kind
 * and owner afterwards.
 */
#include "app/files/session_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "formats/safe_file.h"

namespace app {

namespace fs = std::filesystem;

bool prepareSessionFolder(const fs::path& folder, std::string& refusal) {
    if (!folder.is_absolute()) {
        refusal = "the session path is not absolute: " + folder.string();
        return false;
    }
    if (!formats::linksAlongAreTrusted(folder)) {
        refusal = "the session path runs through a link of another user: " + folder.string();
        return false;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    // The result of create_directories is not consulted: what stat finds decides, so a folder that
    // already existed passes like a new one.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        refusal = "cannot make the folder " + folder.string();
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        refusal = "the session folder belongs to another user: " + folder.string();
        return false;
    }
    return true;
}

}  // namespace app
