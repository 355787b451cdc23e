// Finding the factory performances and copying them into empty patch slots, at the first start
// until every slot is written.
#include "app/files/factory_bank.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <system_error>

#include "app/files/program_files.h"
#include "formats/bounded_file.h"
#include "formats/patch_file.h"
#include "formats/patch_slots.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Exists is kept apart from Failed because a file that turned up in the meantime is a slot to
// keep, not an error.
enum class Created { Written, Exists, Failed };

// Creates the file only when no file of that name exists, then writes all of text; a failed
// write removes the file it created.
Created createExclusively(const fs::path& path, const std::string& text) {
    // O_EXCL makes the test and the creation one step, and it also refuses a name taken by a
    // symbolic link, even a dangling one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? Created::Exists : Created::Failed;
    std::size_t done = 0;
    bool good = true;
    // A write may take only part of the text, so the loop goes on from done. Empty text skips the
    // loop and still leaves an empty file, which is how the mark is made.
    while (good && done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        good = wrote > 0;
        if (good) done += static_cast<std::size_t>(wrote);
    }
    // close() stands first in the expression so the descriptor is released even after a failed
    // write; an error it reports counts as a failed write.
    good = ::close(fd) == 0 && good;
    // A half-written file left here would pass for a held slot at the next fill and never be
    // replaced.
    if (!good) ::unlink(path.c_str());
    return good ? Created::Written : Created::Failed;
}

bool holdsPerformances(const fs::path& folder) {
    return !factoryPerformances(folder).empty();
}

}  // namespace

fs::path findFactoryBank() {
    for (const fs::path& candidate : assetFolderCandidates("factory")) {
        if (holdsPerformances(candidate)) return candidate;
    }
    return {};
}

std::vector<fs::path> factoryPerformances(const fs::path& bank) {
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::is_directory(bank, error)) return files;
    // The error_code forms keep a folder that cannot be read from throwing; the walk ends there
    // and the files found so far are used.
    for (fs::directory_iterator entry(bank, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() == ".kva" && entry->is_regular_file(error)) {
            files.push_back(entry->path());
        }
    }
    // Directory order is unspecified, and the position in this list is the slot number, so sorting
    // is what ties a performance to its slot.
    std::sort(files.begin(), files.end());
    if (files.size() > kFactorySlots) files.resize(kFactorySlots);
    return files;
}

FactoryFill fillEmptySlots(const fs::path& bank, const fs::path& patchFolder) {
    FactoryFill fill;
    const std::vector<fs::path> performances = factoryPerformances(bank);
    std::error_code error;
    fs::create_directories(patchFolder, error);
    if (error || !fs::is_directory(patchFolder, error)) {
        fill.folderFailed = true;
        return fill;
    }
    // Made once and reused for each file. The parsed contents serve only as a check; what goes
    // into the slot is the file's text, unchanged.
    auto check = std::make_unique<formats::PatchContents>();
    for (int slot = 0; slot < static_cast<int>(performances.size()); ++slot) {
        const fs::path target = patchFolder / formats::slotFileName(slot);
        // symlink_status looks at the link itself, so a dangling link counts as a held slot.
        if (fs::exists(fs::symlink_status(target, error))) {
            fill.kept.push_back(slot);
            continue;
        }
        // Only what a load accepts goes into a slot.
        std::string text;
        if (!formats::readBoundedFile(performances[slot], formats::kMaxPatchFileBytes, text)) {
            // A skipped file does not move the others up: if performance 2 is unreadable, slot 2
            // stays empty and performance 3 still goes into slot 3.
            fill.skipped.push_back(slot);
            continue;
        }
        std::istringstream in(text);
        if (formats::parsePatch(in, *check) != formats::PatchReadResult::Loaded) {
            fill.skipped.push_back(slot);
            continue;
        }
        switch (createExclusively(target, text)) {
            case Created::Written:
                fill.filled.push_back(slot);
                break;
            case Created::Exists:
                fill.kept.push_back(slot);
                break;
            case Created::Failed:
                fill.failed.push_back(slot);
                break;
        }
    }
    return fill;
}

bool firstStartFillDue(const fs::path& patchFolder) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(patchFolder, error))) return true;
    return fs::exists(fs::symlink_status(patchFolder / kFactoryFillMark, error));
}

// Meant to be called when firstStartFillDue() is true: a folder that exists without the mark would
// have its empty slots filled here all the same.
FirstStartFill fillAtFirstStart(const fs::path& bank, const fs::path& patchFolder) {
    FirstStartFill first;
    const fs::path mark = patchFolder / kFactoryFillMark;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(patchFolder, error))) {
        fs::create_directories(patchFolder, error);
        // The mark goes in before the first slot file, so a fill cut short at any later point
        // leaves it behind and is taken up again.
        if (error || createExclusively(mark, "") == Created::Failed) {
            // Without its mark the folder would pass for the user's: gone again, if still empty.
            fs::remove(patchFolder, error);
            first.fill.folderFailed = true;
            return first;
        }
    }
    first.fill = fillEmptySlots(bank, patchFolder);
    // Only slots that could not be written keep the mark. Skipped ones do not, or a bad factory
    // file would bring the fill back at every start.
    if (first.fill.folderFailed || !first.fill.failed.empty()) return first;
    // remove() returns false when there was no mark to remove, so its absence is checked as well
    // and counts as complete.
    first.complete = fs::remove(mark, error) || !fs::exists(fs::symlink_status(mark, error));
    return first;
}

}  // namespace app
