// The desktop's Save As dialog for exports (zenity, else kdialog), run as a child process started
// with an argument vector, never through a shell. The main loop polls it, so the window keeps
// drawing and playing while the dialog is open.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace app {

class SaveAsDialog {
public:
    enum class Outcome { Running, Chosen, Cancelled };

    SaveAsDialog() = default;
    ~SaveAsDialog();
    SaveAsDialog(const SaveAsDialog&) = delete;
    SaveAsDialog& operator=(const SaveAsDialog&) = delete;

    // Opens the dialog on initial. False when no dialog program is installed: the caller takes
    // the initial path as chosen.
    bool start(const std::filesystem::path& initial);
    bool running() const { return child > 0; }
    // Chosen (with the path, ".wav" added when it has no extension) or Cancelled once the dialog
    // has closed; Running until then.
    Outcome poll(std::filesystem::path& chosen);
    // Waits for the dialog to close.
    Outcome wait(std::filesystem::path& chosen);
    // Closes a dialog that is still open, as a cancel.
    void close();

private:
    Outcome finish(int status, std::filesystem::path& chosen);
    void readOutput();

    pid_t child = -1;
    int output = -1;
    std::string printed;
};

}  // namespace app
