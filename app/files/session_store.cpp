// Reading, checking, comparing and writing the session file.
#include "app/files/session_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>

#include "app/core/status_words.h"
#include "formats/atomic_file.h"
#include "formats/bounded_file.h"
#include "formats/session_file.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Compares bytes, not values. For floating-point elements this means a NaN equals itself, where ==
// would report a change on every check, and 0.0 differs from -0.0.
template <typename T, std::size_t N>
bool sameBits(const T (&a)[N], const T (&b)[N]) {
    return std::memcmp(a, b, sizeof a) == 0;
}
template <typename T, std::size_t N>
bool sameBits(const std::array<T, N>& a, const std::array<T, N>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(T) * N) == 0;
}

}  // namespace

bool samePerformance(const formats::PatchContents& a, const formats::PatchContents& b) {
    if (a.name != b.name || a.hasName != b.hasName) return false;
    if (a.tempo != b.tempo || a.hasTempo != b.hasTempo) return false;
    if (a.length != b.length || a.hasLength != b.hasLength) return false;
    if (!sameBits(a.parameters, b.parameters) || !sameBits(a.hasParameter, b.hasParameter)) {
        return false;
    }
    for (int step = 0; step < audio::kSequenceStepCount; ++step) {
        const audio::VaSequenceStep& x = a.steps[step];
        const audio::VaSequenceStep& y = b.steps[step];
        if (x.note != y.note || x.velocity != y.velocity || !sameBits(x.locks, y.locks)) {
            return false;
        }
    }
    if (!sameBits(a.hasMotion, b.hasMotion)) return false;
    for (int id = 0; id < audio::kParameterCount; ++id) {
        // The flags are known to be equal here, so testing a's is enough. Motion values behind a
        // cleared flag are ignored and do not count as a change.
        if (a.hasMotion[id] && !sameBits(a.motion[id], b.motion[id])) return false;
    }
    return true;
}

SessionStore::SessionStore(fs::path file)
    : file(std::move(file)),
      fresh(std::make_unique<formats::PatchContents>()),
      latest(std::make_unique<formats::PatchContents>()) {}

// The contents and slot are meant for use only when the result is Restored. A file that is too
// large, cannot be read or does not parse ends as Damaged and is moved out of the way, so the next
// write does not replace it.
SessionStore::Restore SessionStore::read(formats::PatchContents& contents, int& slot) {
    setAside.clear();
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file, error))) return Restore::Missing;
    // In a session folder others can write into, a link there that is not this user's own
    // (or root's) is never read: it is set aside like a damaged file.
    fs::path resolved;
    std::string text;
    if (formats::resolveLinks(file, resolved, formats::LinkTrust::OwnOrRoot) &&
        formats::readBoundedFile(resolved, formats::kMaxPatchFileBytes, text) &&
        formats::parseSession(text, contents, slot)) {
        return Restore::Restored;
    }
    fs::path aside = file;
    // "session.kva" becomes "session.kva.damaged-" and the time stamp, in the same folder.
    aside += ".damaged-" + timeStamp();
    fs::rename(file, aside, error);
    // When the rename fails setAside stays empty, though the result is still Damaged.
    if (!error) setAside = aside;
    return Restore::Damaged;
}

// Takes the performance in fresh as the state to compare against, with nothing to save. fresh must
// have been filled before the call, as for review() and writeFinal(); the swap exchanges pointers
// and copies no contents, leaving the older state in fresh to be overwritten.
void SessionStore::baseline(int slot, std::uint32_t now) {
    std::swap(fresh, latest);
    latestSlot = slot;
    unsaved = false;
    lastCheck = now;
}

// Called regularly with the current performance in fresh. False means that a write was tried and
// failed; true also covers having nothing to save or still waiting.
bool SessionStore::review(int slot, std::uint32_t now) {
    lastCheck = now;
    if (slot != latestSlot || !samePerformance(*fresh, *latest)) {
        std::swap(fresh, latest);
        latestSlot = slot;
        lastChange = now;
        // Set only by the first change since the last save, while lastChange moves with each one.
        // Steady editing keeps restarting the quiet time, but it cannot put the write off beyond
        // kLongestDelayMs.
        if (!unsaved) firstUnsaved = now;
        unsaved = true;
    }
    if (!unsaved) return true;
    if (now - lastChange < kQuietMs && now - firstUnsaved < kLongestDelayMs) return true;
    if (write()) return true;
    // Tried again once the quiet time has passed anew, not on every check.
    lastChange = now;
    // Both times must move: with the old firstUnsaved the longest delay would still be exceeded
    // and the very next check would write again.
    firstUnsaved = now;
    return false;
}

// Writes at once, without comparing or waiting, so the file is written even when nothing changed.
bool SessionStore::writeFinal(int slot) {
    std::swap(fresh, latest);
    latestSlot = slot;
    return write();
}

bool SessionStore::write() {
    const std::string text = sessionText(*latest, latestSlot);
    if (!formats::replaceFileAtomically(file, text, formats::LinkTrust::OwnOrRoot)) return false;
    // Cleared only after a successful replacement, so a failed write leaves the change pending.
    unsaved = false;
    return true;
}

std::string SessionStore::sessionText(const formats::PatchContents& contents, int slot) {
    std::ostringstream out;
    // The classic locale keeps the decimal point a dot and numbers free of digit grouping,
    // whatever the global locale is.
    out.imbue(std::locale::classic());
    out << formats::kSessionHeader << ' ' << kVersion << '\n';
    // Slots count from 0 in the program and from 1 in the file: slot 0 is written as "SLOT 1". The
    // clamp comes before the addition, so -1 also gives "SLOT 1".
    out << "SLOT " << std::clamp(slot, 0, formats::kSessionSlots - 1) + 1 << '\n';
    formats::writePatch(out, contents);
    out << formats::kSessionEnd << '\n';
    return out.str();
}

}  // namespace app
