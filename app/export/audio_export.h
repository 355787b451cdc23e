// Recording the master output and saving it as a 24-bit WAV file: the export's states (recording,
// held, a save requested), the take streamed to disk while it records, the default time-stamped
// file, the Save As dialog that runs beside the main loop, and takes recovered after a crash.
// The audio thread reads only exportRecording and hands its buffers to the recorder.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "app/core/engine_link.h"
#include "app/core/status_line.h"
#include "app/export/export_recorder.h"
#include "app/export/save_as_dialog.h"
#include "app/files/preferences.h"

namespace app {

class AudioExport {
public:
    // appMutex: held while a failed drain stops the recording, as every other UI step is.
    AudioExport(EngineLink& engine, StatusLine& status, const Preferences& preferences,
                std::mutex& appMutex)
        : engine(engine), status(status), preferences(preferences), appMutex(appMutex) {}

    // Start, stop (and ask where to save), or ask again for a held take.
    void toggleAudioExport();
    // Completes the take and writes it, asking for the path first when askForPath; false with
    // the audio held when it could not be written.
    bool finishAudioExport(bool askForPath);
    std::filesystem::path exportDirectory() const;
    std::vector<std::filesystem::path> takeFolders() const;
    void saveExportAtShutdown();
    // Once per main-loop pass, without the app mutex: streams the recording to its take file,
    // opens the Save As dialog when a save is requested and takes its answer. True when an
    // export was written in this pass.
    bool serviceAudioExport();
    void recoverExportTakes();

    std::atomic<bool> exportRecording{false};  // read by the audio thread
    bool exportHeld = false;
    bool exportSaveRequested = false;
    ExportRecorder exportRecorder;
    SaveAsDialog saveAsDialog;
    std::filesystem::path exportPath;  // where the latest export went, or was meant to go

private:
    void stopAudioExport(ExportRecorder::Progress progress);
    bool completeExportTake();
    bool beginExportSave();
    bool writeExport(const std::filesystem::path& chosen);

    EngineLink& engine;
    StatusLine& status;
    const Preferences& preferences;
    std::mutex& appMutex;
};

}  // namespace app
