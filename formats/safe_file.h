// The file-system steps every writer of the user's files shares, so that none of them writes
// through a link someone planted or adopts a file someone else made: files created only where no
// name exists yet (never through a link), the links of a chosen target followed as the kernel
// would, folders that only their owner can enter, and files known to be this user's own.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace formats {

// Writes every byte, going on after interruptions; false on any error.
bool writeAll(int fd, const void* bytes, std::size_t count);

// Copies from in's current position to its end into out; false on any error.
bool copyContents(int in, int out);

// Which symbolic links a writer follows.
enum class LinkTrust {
    // As the kernel would: a link in a shared sticky folder (/tmp) only when it belongs to this
    // user or to the folder's owner, any other link always.
    AsTheKernel,
    // Only a link of this user's own or of root's: a folder someone else may write into (a
    // session folder a session manager named) never sends a write elsewhere.
    OwnOrRoot,
};

// Follows the symbolic links at the last part of target (relative ones from the link's folder)
// that trust allows. resolved is target when it is no link, or where the links end (which need
// not exist). False on a loop or a refused link.
bool resolveLinks(const std::filesystem::path& target, std::filesystem::path& resolved,
                  LinkTrust trust = LinkTrust::AsTheKernel);

// Whether every link on the way to the absolute path, in any of its parts and in the links' own
// targets, belongs to this user or to root. A part that does not exist ends the walk: what is
// made there later is made by this program. False for a relative path, on a loop, a link of
// another user's, or a part before the last that is no folder.
bool linksAlongAreTrusted(const std::filesystem::path& path);

// Makes a new file folder/<prefix>XXXXXX<suffix> (six random letters and digits) that no name
// held before: created exclusively, never through a link, mode 0600. The descriptor, or -1.
int createUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                     const std::string& suffix, std::filesystem::path& made);

// Gives the file open as fd what the regular file at replaced has: its permissions and, where
// this process may (as root), its owner and group; with no file there, the permissions a new
// file gets under the process's umask. False when the permissions cannot be set.
bool matchReplacedFile(int fd, const std::filesystem::path& replaced);

// Makes the folder's entry in its parent durable (after a rename into it).
void syncFolder(const std::filesystem::path& folder);

// Makes folder (the parents as usual, the folder itself 0700) and checks it is private.
bool makePrivateFolder(const std::filesystem::path& folder);

// Opens folder when it is a real folder (no link) owned by this user that nobody else may enter
// or write into; the descriptor, or -1.
int openPrivateFolder(const std::filesystem::path& folder);

// Opens name in the folder descriptor with flags when it is a regular file of this user's with
// one name, not a link, and the file opened is the one the name holds; the descriptor, or -1.
int openOwnRegularFile(int folder, const std::string& name, int flags);

}  // namespace formats
