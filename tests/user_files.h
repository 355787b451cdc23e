// A temporary home for tests that write the user's files: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME
// and the working directory point into a fresh folder for the test's lifetime.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Points the process at a throwaway folder and puts everything back when the object dies. The
// constructor makes the folder, saves the three variables and the working directory, and only then
// overwrites them; the destructor undoes this and deletes the folder. Environment and working
// directory belong to the whole process, so nested instances must end in reverse order. The data
// and config folders are named but not created.
class TemporaryHome {
public:
    TemporaryHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelo-home-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer.
        root = ::mkdtemp(pattern.data());
        remember("HOME");
        remember("XDG_DATA_HOME");
        remember("XDG_CONFIG_HOME");
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(root);
    }
    ~TemporaryHome() {
        // Leave the folder before deleting it, so the process never stands in a removed directory.
        std::filesystem::current_path(previousDirectory);
        restore("HOME", savedHome);
        restore("XDG_DATA_HOME", savedData);
        restore("XDG_CONFIG_HOME", savedConfig);
        // With an error code, remove_all reports failure there instead of throwing a filesystem
        // error out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    const std::filesystem::path& path() const { return root; }

private:
    void remember(const char* name) {
        const char* value = std::getenv(name);
        const std::string key = name;
        std::string& saved = key == "HOME"            ? savedHome
                             : key == "XDG_DATA_HOME" ? savedData
                                                      : savedConfig;
        // The marker records that the variable was unset, so restore removes it again instead of
        // setting it to an empty value.
        saved = value ? value : "\x01";
    }
    static void restore(const char* name, const std::string& value) {
        if (value == "\x01") {
            ::unsetenv(name);
        } else {
            ::setenv(name, value.c_str(), 1);
        }
    }
    std::filesystem::path root;
    std::filesystem::path previousDirectory;
    std::string savedHome;
    std::string savedData;
    std::string savedConfig;
};

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string,
// just like an empty file.
inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
