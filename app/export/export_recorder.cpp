#include "app/export/export_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "formats/atomic_file.h"
#include "formats/safe_file.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDrainSamples = 16384;
// The random part of a take's name (see formats::createUniqueFile).
constexpr std::size_t kUniqueLetters = 6;

// Puts the take (open as take, named source) at target, replacing the file there: renamed when
// both are on one file system, else copied into a new file beside target that is renamed over
// it, so an existing file is replaced only by a complete one. Links at target lead to the file
// replaced; a device, pipe or folder there is never written. The take gets the permissions (and,
// as root, the owner) of the file it replaces, or those of a new file.
bool moveReplacing(int take, const fs::path& source, const fs::path& target) {
    formats::ReplacementFile copy;
    if (copy.open(target) != formats::ReplacementFile::Opened::Ready) return false;
    if (!formats::matchReplacedFile(take, copy.destination())) return false;
    if (::rename(source.c_str(), copy.destination().c_str()) == 0) {
        formats::syncFolder(copy.destination().parent_path());
        return true;  // the unused copy is removed with it
    }
    if (errno != EXDEV || ::lseek(take, 0, SEEK_SET) != 0 ||
        !formats::copyContents(take, copy.descriptor()) || !copy.commit()) {
        return false;
    }
    ::unlink(source.c_str());
    return true;
}

// The stem of a take's file name: ".<stem>.<six letters>.take" (or, as earlier versions named
// takes, ".<stem>.take"); empty when the name is not a take's.
std::string takeStemOf(const std::string& name) {
    const std::string prefix = ExportRecorder::kTakePrefix;
    const std::string suffix = ExportRecorder::kTakeSuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return {};
    }
    std::string stem = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0 && stem.size() - dot == 1 + kUniqueLetters) {
        stem.resize(dot);
    }
    return stem;
}

}  // namespace

void ExportRecorder::prepare(int sampleRate) {
    rate = sampleRate;
    ring = std::make_unique<rt::SpscRing<float>>(static_cast<std::size_t>(sampleRate) * 2 *
                                                 kRingSeconds);
    scratch.assign(kDrainSamples, 0.0f);
}

void ExportRecorder::capture(const float* samples, std::size_t frames) noexcept {
    if (!ring || frames == 0) return;
    const std::size_t room = (ring->capacity() - ring->size()) / 2;
    const std::size_t fits = std::min(frames, room);
    ring->push(samples, 2 * fits);
    captured.fetch_add(fits, std::memory_order_release);
    if (fits < frames) dropped.fetch_add(frames - fits, std::memory_order_release);
}

void ExportRecorder::beginTake(const std::string& stem) {
    writer.abandon();
    if (ring) {
        while (ring->pop(scratch.data(), scratch.size()) > 0) {
        }
    }
    takeStem = stem;
    path.clear();
    complete = false;
    captured.store(0, std::memory_order_release);
    dropped.store(0, std::memory_order_release);
}

// A new file, in the first folder that is or can be made private to this user.
bool ExportRecorder::openTake(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        if (!formats::makePrivateFolder(folder)) continue;
        fs::path made;
        const int fd =
            formats::createUniqueFile(folder, kTakePrefix + takeStem + ".", kTakeSuffix, made);
        if (fd < 0) continue;
        const bool opened = writer.open(fd, rate, takeLimit);
        ::close(fd);
        if (opened) {
            path = made;
            return true;
        }
        ::unlink(made.c_str());
    }
    return false;
}

ExportRecorder::Progress ExportRecorder::drain(const std::vector<fs::path>& folders) {
    if (!ring || ring->size() == 0) return Progress::Fine;
    if (!writer.isOpen() && !openTake(folders)) {
        // Nowhere to put the audio: what the ring holds is let go.
        while (ring->pop(scratch.data(), scratch.size()) > 0) {
        }
        return Progress::FolderUnavailable;
    }
    std::size_t got = 0;
    while ((got = ring->pop(scratch.data(), scratch.size())) > 0) {
        if (!writer.append(scratch.data(), got / 2)) {
            // The file ends here; the rest has no place.
            while (ring->pop(scratch.data(), scratch.size()) > 0) {
            }
            return writer.full() ? Progress::Full : Progress::WriteFailed;
        }
    }
    return Progress::Fine;
}

bool ExportRecorder::completeTake(const std::vector<fs::path>& folders) {
    if (complete) return true;
    const Progress progress = drain(folders);
    if (progress == Progress::FolderUnavailable || !writer.isOpen()) return false;
    // A take that hit its size limit or a write error keeps what reached the file.
    (void)progress;
    complete = writer.finish();
    return complete;
}

bool ExportRecorder::holdsAudio() const {
    return (ring && ring->size() > 0) || (!path.empty() && writer.dataBytes() > 0);
}

bool ExportRecorder::moveTakeTo(const fs::path& target) {
    if (!complete || path.empty()) return false;
    const int take = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (take < 0) return false;
    const bool moved = moveReplacing(take, path, target);
    ::close(take);
    if (!moved) return false;
    path.clear();
    complete = false;
    return true;
}

// Only folders private to this user are searched, and in them only regular files of this user's
// with one name: nothing another user made or a link leads to is completed or kept.
std::vector<fs::path> ExportRecorder::recoverTakes(const std::vector<fs::path>& folders,
                                                   const fs::path& keep) {
    std::vector<fs::path> recovered;
    for (const fs::path& folder : folders) {
        const int checked = formats::openPrivateFolder(folder);
        if (checked < 0) continue;
        std::error_code error;
        std::vector<std::string> names;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (!takeStemOf(name).empty()) names.push_back(name);
        }
        for (const std::string& name : names) {
            const int take = formats::openOwnRegularFile(checked, name, O_RDWR);
            if (take < 0) continue;
            if (formats::repairWaveFile(take) == formats::WaveRepair::Repaired) {
                const std::string stem = takeStemOf(name);
                fs::create_directories(keep, error);
                fs::path kept = keep / (stem + "-recovered.wav");
                for (int n = 2; fs::exists(fs::symlink_status(kept, error)); ++n)
                    kept = keep / (stem + "-recovered-" + std::to_string(n) + ".wav");
                if (moveReplacing(take, folder / name, kept)) recovered.push_back(kept);
            }
            ::close(take);
        }
        ::close(checked);
    }
    return recovered;
}

}  // namespace app
