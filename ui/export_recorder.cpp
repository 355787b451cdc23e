/*
 * Carries stereo audio from a producer that must not wait, through a ring buffer, into a take file
 * on disk. After prepare has made the ring, capture fills it, while drain empties it on the
 * consumer's side and opens the file when the first audio arrives. beginTake resets the state for
 * a new take, completeTake drains the rest and finishes the file, and moveTakeTo then puts it
 * where it is wanted. The ring takes one producer and one consumer, so everything that pops from
 * it belongs on the same side. Takes left in the folders can be repaired and renamed by
 * recoverTakes.
 */
#include "ui/export_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace ui {

namespace fs = std::filesystem;

namespace {

// An even number, so a full scratch buffer holds whole stereo frames: 8192 of them.
constexpr std::size_t kDrainSamples = 16384;

// A single write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from running
// forever.
bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t done = ::write(fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

// Copies source into target (created or truncated); false on any error.
bool copyFile(const fs::path& source, const fs::path& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool good = true;
    std::vector<char> buffer(1 << 16);
    while (good) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero is the end of the source and means success; a negative result is a read error.
            good = got == 0;
            break;
        }
        good = writeAll(out, buffer.data(), static_cast<std::size_t>(got));
    }
    // The data is forced to disk before success is reported, because the caller removes the source
    // afterwards.
    good = good && ::fsync(out) == 0;
    // The close stands on the left so that it runs even after a failure; it can itself report a
    // late write error.
    good = ::close(out) == 0 && good;
    ::close(in);
    return good;
}

// Moves source to target in one step when both are on one file system, else through a complete
// copy beside the target; a device or pipe at target takes the bytes directly.
bool moveReplacing(const fs::path& source, const fs::path& target) {
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    // A rename would replace the device or pipe itself with a plain file, so such a target is
    // written to instead.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (!copyFile(source, target)) return false;
        fs::remove(source, error);
        return true;
    }
    if (::rename(source.c_str(), target.c_str()) == 0) return true;
    // Only a move between file systems is worth a copy; any other error is final and leaves the
    // source in place.
    if (errno != EXDEV) return false;
    // The copy lies in the target's own folder, so the second rename stays within one file system.
    // Until then an existing target remains untouched, and a failed copy is removed.
    fs::path partial = target;
    partial += ".partial";
    if (!copyFile(source, partial) || ::rename(partial.c_str(), target.c_str()) != 0) {
        fs::remove(partial, error);
        return false;
    }
    fs::remove(source, error);
    return true;
}

// The name must be longer than prefix and suffix together, so at least one character of stem
// remains for recoverTakes to cut out.
bool isTakeName(const std::string& name) {
    const std::string prefix = ExportRecorder::kTakePrefix;
    const std::string suffix = ExportRecorder::kTakeSuffix;
    return name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Must run before capture and drain, which do nothing without a ring. The ring holds two channels,
// so 48000 Hz needs 96000 samples for each of its seconds.
void ExportRecorder::prepare(int sampleRate) {
    rate = sampleRate;
    ring = std::make_unique<rt::SpscRing<float>>(static_cast<std::size_t>(sampleRate) * 2 *
                                                 kRingSeconds);
    scratch.assign(kDrainSamples, 0.0f);
}

// Never waits for room: the frames that fit are stored and the rest are counted as dropped. With
// room for 100 and 256 offered, 100 are captured and 156 dropped. Both counters are in frames, not
// samples.
void ExportRecorder::capture(const float* samples, std::size_t frames) noexcept {
    if (!ring || frames == 0) return;
    const std::size_t room = (ring->capacity() - ring->size()) / 2;
    const std::size_t fits = std::min(frames, room);
    ring->push(samples, 2 * fits);
    captured.fetch_add(fits, std::memory_order_release);
    if (fits < frames) dropped.fetch_add(frames - fits, std::memory_order_release);
}

// Ends any unfinished take and throws away what is still in the ring, so old audio cannot open the
// new one. Capture should be idle meanwhile, or its first frames could go the same way.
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

// The folders are tried in order and the first one where the file opens wins. The path is set only
// then, so a failure leaves it empty.
bool ExportRecorder::openTake(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::create_directories(folder, error);
        const fs::path candidate = folder / (kTakePrefix + takeStem + kTakeSuffix);
        if (!error && writer.open(candidate, rate, takeLimit)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

ExportRecorder::Progress ExportRecorder::drain(const std::vector<fs::path>& folders) {
    // No audio means no file: opening is left until the ring holds something.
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

// A second call returns true without touching the file. With no file open after the drain there is
// nothing to finish, and the result is false.
bool ExportRecorder::completeTake(const std::vector<fs::path>& folders) {
    if (complete) return true;
    const Progress progress = drain(folders);
    if (progress == Progress::FolderUnavailable || !writer.isOpen()) return false;
    // A take that hit its size limit or a write error keeps what reached the file.
    (void)progress;
    complete = writer.finish();
    return complete;
}

// Audio may still wait in the ring or already be in the file. The path is tested too because
// moveTakeTo clears it, after which the writer's byte count no longer matters.
bool ExportRecorder::holdsAudio() const {
    return (ring && ring->size() > 0) || (!path.empty() && writer.dataBytes() > 0);
}

// Only a completed take can be moved. On failure the path and the complete flag stay as they were,
// so another target can be tried.
bool ExportRecorder::moveTakeTo(const fs::path& target) {
    if (!complete || path.empty()) return false;
    std::error_code error;
    // Saving onto a link writes where the link points, as any editor does.
    fs::path destination = target;
    if (fs::symlink_status(target, error).type() == fs::file_type::symlink) {
        destination = fs::weakly_canonical(target, error);
        if (error) return false;
    }
    if (!moveReplacing(path, destination)) return false;
    path.clear();
    complete = false;
    return true;
}

// All folders are listed before anything is moved, so the moves cannot disturb a directory being
// read. Takes that are not reported as repaired stay where they are.
std::vector<fs::path> ExportRecorder::recoverTakes(const std::vector<fs::path>& folders,
                                                   const fs::path& keep) {
    std::vector<fs::path> recovered;
    std::error_code error;
    std::vector<fs::path> takes;
    for (const fs::path& folder : folders) {
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            if (isTakeName(entry->path().filename().string())) takes.push_back(entry->path());
        }
        error.clear();
    }
    if (!takes.empty()) fs::create_directories(keep, error);
    for (const fs::path& take : takes) {
        if (formats::repairWaveFile(take) != formats::WaveRepair::Repaired) continue;
        std::string stem = take.filename().string();
        stem = stem.substr(
            std::string(kTakePrefix).size(),
            stem.size() - std::string(kTakePrefix).size() - std::string(kTakeSuffix).size());
        fs::path kept = keep / (stem + "-recovered.wav");
        // moveReplacing would overwrite an existing file, so a free name is looked for first:
        // "-recovered.wav", then "-recovered-2.wav" and so on.
        for (int n = 2; fs::exists(kept, error); ++n)
            kept = keep / (stem + "-recovered-" + std::to_string(n) + ".wav");
        if (moveReplacing(take, kept)) recovered.push_back(kept);
    }
    return recovered;
}

}  // namespace ui
