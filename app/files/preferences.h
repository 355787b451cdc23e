// Desktop conventions a musician may turn on in settings.txt in the configuration folder; with
// the file absent every one is off and the panel behaves as it always has.
//
//   # Kelo VA settings: each line "name = on" or "name = off"
//   knob-wheel = on            the mouse wheel turns the knob under the pointer (Shift: fine)
//   knob-double-click = on     a double click returns a knob to its initial value
//   ctrl-q-quits = on          Ctrl+Q quits as well as Super+Q
//   ctrl-z-undoes = on         Ctrl+Z undoes and Ctrl+Shift+Z redoes, as F10 and Shift+F10 do
//   octave-keys = on           - and = shift the computer keyboard's octave (two each way)
//   exports-in-music = on      exports go to the Music folder's "Kelo VA" folder
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct Preferences {
    bool knobWheel = false;
    bool knobDoubleClick = false;
    bool controlQQuits = false;
    bool controlZUndoes = false;
    bool octaveKeys = false;
    bool exportsInMusic = false;

    static std::filesystem::path filePath();
    // Reads the file (at most 64 KiB of it); unknown names and lines that are not "name = on|off"
    // are listed in problems and otherwise ignored. A missing file leaves everything off.
    static Preferences read(const std::filesystem::path& path, std::vector<std::string>* problems);
};

// The user's Music folder: XDG_MUSIC_DIR from user-dirs.dirs, else ~/Music.
std::filesystem::path userMusicFolder();

}  // namespace app
