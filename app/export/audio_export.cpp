#include "app/export/audio_export.h"

#include <SDL.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "app/core/status_words.h"
#include "app/files/program_files.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kExportMessageMs = 3200;
constexpr std::uint32_t kRecoveredMessageMs = 6000;

std::string defaultExportName() {
    return "KeloVA-" + timeStamp() + ".wav";
}

}  // namespace

fs::path AudioExport::exportDirectory() const {
    if (preferences.exportsInMusic) return userMusicFolder() / "Kelo VA";
    return userDirectory("Exports");
}

// Takes stream into a folder only this user may enter, beside the user's files; when that cannot
// be made, into one in the session's runtime folder, else into one of this user's in the system's
// temporary folder. Each is made 0700 and checked before use, so no other user can plant a file
// there, and a folder someone else made under that name is passed over.
std::vector<fs::path> AudioExport::takeFolders() const {
    std::vector<fs::path> folders = {userDirectory("Takes")};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') folders.push_back(fs::path(runtime) / "kelo-va");
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) folders.push_back(temporary / ("kelo-va-takes-" + std::to_string(::geteuid())));
    return folders;
}

void AudioExport::toggleAudioExport() {
    if (exportRecording) {
        exportRecording = false;
        engine.settle();  // the audio thread's last buffer of the take is handed over
        if (!exportRecorder.holdsAudio()) {
            exportHeld = false;
            exportSaveRequested = false;
            status.text = "EXPORT EMPTY // NOTHING TO SAVE";
        } else {
            exportHeld = true;
            exportSaveRequested = true;
            status.text = "EXPORT CAPTURED // CHOOSE SAVE DESTINATION";
        }
    } else if (exportHeld && exportRecorder.holdsAudio()) {
        exportSaveRequested = true;
        status.text = "EXPORT READY // CHOOSE SAVE DESTINATION";
    } else {
        if (!exportHeld) exportRecorder.beginTake("KeloVA-" + timeStamp());
        exportRecording = true;
        exportHeld = false;
        status.text =
            "AUDIO EXPORT RECORDING // " + panel::kilohertz(exportRecorder.sampleRate()) + "K 24BIT";
    }
    status.until = 0;  // the export page shows the state
}

bool AudioExport::serviceAudioExport() {
    bool exported = false;
    if (exportRecording || exportRecorder.holdsAudio()) {
        const ExportRecorder::Progress progress = exportRecorder.drain(
            exportRecorder.takeOpen() ? std::vector<fs::path>{} : takeFolders());
        if (progress != ExportRecorder::Progress::Fine) {
            const std::lock_guard<std::mutex> lock(appMutex);
            stopAudioExport(progress);
        }
    }
    if (exportSaveRequested && !saveAsDialog.running()) {
        exportSaveRequested = false;
        exported = beginExportSave();
    }
    if (saveAsDialog.running()) {
        fs::path chosen;
        switch (saveAsDialog.poll(chosen)) {
            case SaveAsDialog::Outcome::Running:
                break;
            case SaveAsDialog::Outcome::Chosen:
                exported = writeExport(chosen);
                break;
            case SaveAsDialog::Outcome::Cancelled:
                exportHeld = true;
                status.post("SAVE AS CANCELLED // EXPORT HELD IN MEMORY", kExportMessageMs);
                break;
        }
    }
    return exported;
}

void AudioExport::stopAudioExport(ExportRecorder::Progress progress) {
    if (!exportRecording) return;
    exportRecording = false;
    engine.settle();
    switch (progress) {
        case ExportRecorder::Progress::Full:
            exportHeld = true;
            exportSaveRequested = true;
            status.post("EXPORT FULL // 4 GB WAV LIMIT", kExportMessageMs);
            break;
        case ExportRecorder::Progress::WriteFailed:
            exportHeld = exportRecorder.holdsAudio();
            status.post("EXPORT WRITE FAILED // STOPPED", kExportMessageMs);
            break;
        default:
            exportHeld = false;
            status.post("NO EXPORT FOLDER // RECORDING OFF", kExportMessageMs);
            break;
    }
}

// Completes the take; false, with the audio held, when its file cannot be completed.
bool AudioExport::completeExportTake() {
    if (exportRecorder.completeTake(takeFolders())) return true;
    exportHeld = true;
    status.post("EXPORT WRITE FAILED // AUDIO HELD", kExportMessageMs);
    return false;
}

// True when the export was written at once (no dialog could be shown).
bool AudioExport::beginExportSave() {
    if (!exportRecorder.holdsAudio() || !completeExportTake()) return false;
    exportPath = exportDirectory() / defaultExportName();
    return !saveAsDialog.start(exportPath) && writeExport(exportPath);
}

bool AudioExport::finishAudioExport(bool askForPath) {
    if (!exportRecorder.holdsAudio()) return false;
    if (!completeExportTake()) return false;
    const fs::path defaultPath = exportDirectory() / defaultExportName();
    exportPath = defaultPath;
    fs::path chosen = defaultPath;
    if (askForPath && saveAsDialog.start(defaultPath) &&
        saveAsDialog.wait(chosen) != SaveAsDialog::Outcome::Chosen) {
        exportHeld = true;
        status.post("SAVE AS CANCELLED // EXPORT HELD IN MEMORY", kExportMessageMs);
        return false;
    }
    return writeExport(chosen);
}

bool AudioExport::writeExport(const fs::path& chosen) {
    exportPath = chosen;
    std::error_code error;
    if (chosen.has_parent_path()) fs::create_directories(chosen.parent_path(), error);
    if (error) {
        exportHeld = true;
        status.post("EXPORT FOLDER UNAVAILABLE // AUDIO HELD", kExportMessageMs);
        return false;
    }
    if (!exportRecorder.moveTakeTo(chosen)) {
        exportHeld = true;
        status.post("EXPORT WRITE FAILED // AUDIO HELD", kExportMessageMs);
        return false;
    }
    exportHeld = false;
    // Where it went, folder and all (a long path scrolls by on the screen).
    status.post("EXPORTED // " + shownPath(chosen), kExportMessageMs);
    return true;
}

// At shutdown nobody sees a status message: a failed save is logged with its path and the
// working directory is tried; a take that cannot go there either stays where it is and is
// recovered at the next start.
void AudioExport::saveExportAtShutdown() {
    saveAsDialog.close();
    exportRecording = false;
    if (finishAudioExport(false)) return;
    SDL_Log("Kelo VA could not write the recorded audio to %s", exportPath.c_str());
    std::error_code error;
    const fs::path fallback = fs::current_path(error) / exportPath.filename();
    if (!error && exportRecorder.moveTakeTo(fallback)) {
        SDL_Log("Kelo VA wrote the recorded audio to %s instead", fallback.c_str());
    } else if (!exportRecorder.takePath().empty()) {
        SDL_Log("Kelo VA kept the recorded audio in %s; it is recovered at the next start",
                exportRecorder.takePath().c_str());
    } else {
        SDL_Log("Kelo VA could not keep the recorded audio; it is lost");
    }
}

void AudioExport::recoverExportTakes() {
    const std::vector<fs::path> recovered =
        ExportRecorder::recoverTakes(takeFolders(), exportDirectory());
    if (recovered.empty()) return;
    status.post("TAKE RECOVERED // " + shownPath(recovered.back()), kRecoveredMessageMs);
}

}  // namespace app
