// Recording the master output into memory and saving it as a 24-bit WAV file: the export state
// machine, the default time-stamped file, and the desktop's Save As dialog.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

#include "formats/wave_file.h"
#include "ui/va_app.h"

extern char** environ;

namespace ui {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kExportMessageMs = 3200;

std::string defaultExportName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("KeloVA-") + stamp + ".wav";
}

std::string upperCase(std::string text) {
    for (char& byte : text)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
}

// The first executable of that name on PATH, or an empty path.
fs::path findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string directories = path;
    std::size_t start = 0;
    while (start <= directories.size()) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const fs::path candidate = fs::path(directories.substr(start, end - start)) / name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Runs a dialog program with an argument vector (never through a shell) and returns what it
// printed; false when it could not start or did not end with exit code 0.
bool runDialog(const fs::path& program, std::vector<std::string> arguments, std::string& output) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        if (output.size() < 65536) output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    if (spawned != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The desktop's Save As dialog (zenity, else kdialog): the default path goes in, the chosen
// path comes out; false when the user cancels. Without a dialog program the default path is
// taken as chosen.
bool chooseWaveExportPath(const fs::path& initial, fs::path& chosen) {
    std::string output;
    if (const fs::path zenity = findProgram("zenity"); !zenity.empty()) {
        if (!runDialog(
                zenity,
                {"zenity", "--file-selection", "--save", "--confirm-overwrite",
                 "--filename=" + initial.string(), "--file-filter=Wave audio (*.wav) | *.wav",
                 "--file-filter=All files (*.*) | *"},
                output)) {
            return false;
        }
    } else if (const fs::path kdialog = findProgram("kdialog"); !kdialog.empty()) {
        if (!runDialog(kdialog,
                       {"kdialog", "--getsavefilename", initial.string(),
                        "*.wav|Wave audio (*.wav)\n*|All files (*.*)"},
                       output)) {
            return false;
        }
    } else {
        chosen = initial;
        return true;
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty()) return false;
    chosen = output;
    if (!chosen.has_extension()) chosen += ".wav";
    return true;
}

}  // namespace

fs::path VaApp::exportDirectory() const {
    return userDirectory("Exports");
}

void VaApp::toggleAudioExport() {
    if (exportRecording) {
        exportRecording = false;
        if (exportBuffer.empty()) {
            exportHeld = false;
            exportSaveRequested = false;
            statusText = "EXPORT EMPTY // NOTHING TO SAVE";
        } else {
            exportHeld = true;
            exportSaveRequested = true;
            statusText = "EXPORT CAPTURED // CHOOSE SAVE DESTINATION";
        }
    } else if (exportHeld && !exportBuffer.empty()) {
        exportSaveRequested = true;
        statusText = "EXPORT READY // CHOOSE SAVE DESTINATION";
    } else {
        if (!exportHeld) exportBuffer.clear();  // keeps the capacity reserved at start-up
        exportRecording = true;
        exportHeld = false;
        statusText = "AUDIO EXPORT RECORDING // 48K 24BIT";
    }
    statusUntil = 0;  // the export page shows the state
}

bool VaApp::finishAudioExport(bool askForPath) {
    if (exportBuffer.empty()) return false;
    const fs::path defaultPath = exportDirectory() / defaultExportName();
    fs::path chosen = defaultPath;
    exportPath = chosen;
    if (askForPath && !chooseWaveExportPath(defaultPath, chosen)) {
        exportHeld = true;
        postStatus("SAVE AS CANCELLED // EXPORT HELD IN MEMORY", kExportMessageMs);
        return false;
    }
    exportPath = chosen;
    std::error_code error;
    if (chosen.has_parent_path()) fs::create_directories(chosen.parent_path(), error);
    if (error) {
        exportHeld = true;
        postStatus("EXPORT FOLDER UNAVAILABLE // AUDIO HELD", kExportMessageMs);
        return false;
    }
    std::ofstream file(chosen, std::ios::binary | std::ios::trunc);
    bool written = static_cast<bool>(file) && formats::writeWave(file, exportBuffer, sampleRate);
    if (file.is_open()) {
        file.close();
        written = written && !file.fail();
    }
    if (!written) {
        exportHeld = true;
        postStatus("EXPORT WRITE FAILED // AUDIO HELD", kExportMessageMs);
        return false;
    }
    exportBuffer.clear();
    exportHeld = false;
    screenDialog = 0;
    postStatus("EXPORTED // " + upperCase(chosen.filename().string()), kExportMessageMs);
    return true;
}

// At shutdown nobody sees a status message: a failed save is logged with its path, and the
// working directory is tried before the audio is given up.
void VaApp::saveExportAtShutdown() {
    exportRecording = false;
    if (finishAudioExport(false)) return;
    SDL_Log("Kelo VA could not write the recorded audio to %s", exportPath.c_str());
    std::error_code error;
    const fs::path fallback = fs::current_path(error) / exportPath.filename();
    std::ofstream file(fallback, std::ios::binary | std::ios::trunc);
    bool written =
        !error && static_cast<bool>(file) && formats::writeWave(file, exportBuffer, sampleRate);
    if (file.is_open()) {
        file.close();
        written = written && !file.fail();
    }
    if (written) {
        SDL_Log("Kelo VA wrote the recorded audio to %s instead", fallback.c_str());
    } else {
        SDL_Log("Kelo VA could not write the recorded audio to %s either; it is lost",
                fallback.c_str());
    }
}

}  // namespace ui
