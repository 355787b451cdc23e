// Carries an export recording from the audio thread to a take file on disk: the audio callback
// hands frames over through a preallocated lock-free ring, the UI thread drains the ring and
// streams the frames into the take file as 24-bit WAV, so memory stays bounded however long the
// take runs. A finished take is moved to wherever the user saves it; a take left behind by a
// crash is completed and kept at the next start.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/wave_file.h"
#include "rt/spsc_ring.h"

namespace app {

class ExportRecorder {
public:
    // How draining went.
    enum class Progress { Fine, FolderUnavailable, WriteFailed, Full };

    // UI thread, before the audio starts: room in the ring for kRingSeconds of audio.
    void prepare(int sampleRate);
    int sampleRate() const { return rate; }

    // Audio thread: hands a device buffer over. Never allocates, locks or blocks; frames that do
    // not fit (the UI thread stalled for seconds) are counted and dropped.
    void capture(const float* interleavedStereo, std::size_t frames) noexcept;

    // UI thread. A new take, named by stem; the file is made when the first frames are drained.
    void beginTake(const std::string& stem);
    // Frames handed over in this take, and those the full ring had to drop.
    bool takeOpen() const { return writer.isOpen(); }
    std::uint64_t capturedFrames() const { return captured.load(std::memory_order_acquire); }
    std::uint64_t droppedFrames() const { return dropped.load(std::memory_order_acquire); }
    // Moves what the ring holds into the take file, making the file (a new name,
    // ".<stem>.XXXXXX.take", mode 0600) in the first of folders that is or can be made private
    // to this user.
    Progress drain(const std::vector<std::filesystem::path>& folders);
    // Once capture has stopped: drains the rest and completes the file's header.
    bool completeTake(const std::vector<std::filesystem::path>& folders);
    // Whether a take holds audio (in the ring or in its file).
    bool holdsAudio() const;
    const std::filesystem::path& takePath() const { return path; }
    // Puts the completed take at target: renamed there, or copied beside it and renamed over it,
    // so an existing file is replaced only by a complete one. The take is gone on success and
    // untouched on failure.
    bool moveTakeTo(const std::filesystem::path& target);
    // Largest data size of a take; the WAV format's limit unless a test sets less.
    void setTakeLimit(std::uint64_t dataBytes) { takeLimit = dataBytes; }

    // Completes the takes earlier runs left unfinished in the folders (a crash, a kill) and keeps
    // each in keep as a finished WAV named "<stem>-recovered.wav"; returns the files made. Takes
    // another running instance still writes are left alone, and so is everything in a folder not
    // private to this user and every file that is not a regular file of this user's laid out as
    // a take.
    static std::vector<std::filesystem::path> recoverTakes(
        const std::vector<std::filesystem::path>& folders, const std::filesystem::path& keep);

    static constexpr int kRingSeconds = 8;
    static constexpr const char* kTakePrefix = ".";
    static constexpr const char* kTakeSuffix = ".take";

private:
    bool openTake(const std::vector<std::filesystem::path>& folders);

    int rate = 48000;
    std::unique_ptr<rt::SpscRing<float>> ring;
    std::atomic<std::uint64_t> captured{0};
    std::atomic<std::uint64_t> dropped{0};
    formats::WaveFileWriter writer;
    std::string takeStem;
    std::filesystem::path path;  // the take file, once made
    bool complete = false;
    std::uint64_t takeLimit = formats::kMaxWaveDataBytes;
    std::vector<float> scratch;
};

}  // namespace app
