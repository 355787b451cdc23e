// The panel's last state across restarts: the current performance (everything a patch holds),
// its slot and its name, kept in one file in the user's data folder. The file is the patch file
// with a session header line, a SLOT line and a closing END line, which the patch reader skips
// as unknown keys.
//
// The main loop looks at the panel about once a second: the engine is copied into a prepared
// buffer under the app mutex (a quick copy), everything else runs on the UI thread without it.
// A change is written once the panel has stayed unchanged for a short while (or, while a
// sequence keeps moving parameters, after a longer one), and at quit; every write goes to a file
// beside the session, renamed over it when complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/patch_file.h"
#include "formats/session_file.h"

namespace app {

class SessionStore {
public:
    static constexpr std::uint32_t kCheckIntervalMs = 1000;
    static constexpr std::uint32_t kQuietMs = 2000;          // unchanged this long: written
    static constexpr std::uint32_t kLongestDelayMs = 30000;  // changing all along: written anyway
    static constexpr int kVersion = formats::kSessionVersion;

    enum class Restore { Restored, Missing, Damaged };

    explicit SessionStore(std::filesystem::path file);
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    const std::filesystem::path& path() const { return file; }

    // Reads the session into contents and slot (0..15). A file that is not a complete session of
    // this program (damaged, cut short, foreign, unreadable) is renamed aside, to setAsidePath().
    Restore read(formats::PatchContents& contents, int& slot);
    const std::filesystem::path& setAsidePath() const { return setAside; }

    // The buffer a capture goes into, under the app mutex (formats::capturePatch).
    formats::PatchContents& captureBuffer() { return *fresh; }
    // After the first capture at start-up: what the panel holds now needs no writing.
    void baseline(int slot, std::uint32_t now);
    // Whether the main loop should capture the panel now.
    bool checkDue(std::uint32_t now) const { return now - lastCheck >= kCheckIntervalMs; }
    // After a capture, without the app mutex: notes a change and writes the latest state once it
    // has settled. False only when a write failed.
    bool review(int slot, std::uint32_t now);
    // At quit, after a capture: writes the state.
    bool writeFinal(int slot);
    bool hasUnsavedChange() const { return unsaved; }

    // The session file's text for a performance and its slot.
    static std::string sessionText(const formats::PatchContents& contents, int slot);

private:
    bool write();

    std::filesystem::path file;
    std::filesystem::path setAside;
    std::unique_ptr<formats::PatchContents> fresh;   // the latest capture
    std::unique_ptr<formats::PatchContents> latest;  // the state last noted
    int latestSlot = 0;
    bool unsaved = false;
    std::uint32_t lastCheck = 0;
    std::uint32_t lastChange = 0;
    std::uint32_t firstUnsaved = 0;
};

// Whether two captures hold the same performance (bit for bit, motion lanes included).
bool samePerformance(const formats::PatchContents& a, const formats::PatchContents& b);

}  // namespace app
