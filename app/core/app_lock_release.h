// Lets go of the main loop's hold on the app mutex for a scope, so a handler can do slow work
// (reading or writing a file, opening MIDI ports) while the audio thread keeps rendering. Only
// work that touches nothing the audio thread uses may run in such a scope. Without a hold (a
// handler called directly, as tests do) it does nothing.
#pragma once

#include <mutex>

namespace app {

class AppLockRelease {
public:
    explicit AppLockRelease(std::unique_lock<std::mutex>* hold)
        : lock(hold != nullptr && hold->owns_lock() ? hold : nullptr) {
        if (lock != nullptr) lock->unlock();
    }
    ~AppLockRelease() {
        if (lock != nullptr) lock->lock();
    }
    AppLockRelease(const AppLockRelease&) = delete;
    AppLockRelease& operator=(const AppLockRelease&) = delete;

private:
    std::unique_lock<std::mutex>* lock;
};

}  // namespace app
