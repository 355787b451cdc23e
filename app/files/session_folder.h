// The folder a session manager names for the performance, made ready or refused. Only an
// absolute path is taken, never one that runs through a link of another user's (which could send
// the program's files anywhere that user chooses), and the folder must end up this user's own.
#pragma once

#include <filesystem>
#include <string>

namespace app {

// Makes the folder when it is missing; false, with the reason for the manager, when the path is
// refused or the folder cannot be made.
bool prepareSessionFolder(const std::filesystem::path& folder, std::string& refusal);

}  // namespace app
