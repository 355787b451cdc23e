// Replacing the user's files: links planted beside a file are never followed, a file that is a
// link keeps its link and the file it leads to is replaced, the replaced file's permissions are
// kept, and nothing but a regular file is ever replaced. Every writer that goes through the
// shared replacement is tried.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "formats/atomic_file.h"
#include "formats/patch_file.h"
#include "tests/link_checks.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;

std::vector<FileWriter> writers() {
    return {
        {"text",
         [](const fs::path& path) {
             return formats::replaceFileAtomically(
                 path, [](std::ostream& out) { return static_cast<bool>(out << "NEW TEXT\n"); });
         },
         "NEW TEXT\n"},
        {"patch",
         [](const fs::path& path) {
             auto contents = std::make_unique<formats::PatchContents>();
             contents->name = "WRITTEN";
             contents->hasName = true;
             return formats::writePatchFile(path, *contents);
         },
         "NAME \"WRITTEN\""},
    };
}

// Links at the names a partial file had or might have.
TEST(SafeFile, LinksPlantedBesideTheFileAreNeverFollowed) {
    for (const FileWriter& writer : writers())
        expectPlantedLinksIgnored(writer);
}

// A file that is a link (as when the user keeps it elsewhere).
TEST(SafeFile, AFileThatIsALinkKeepsItsLink) {
    for (const FileWriter& writer : writers())
        expectLinkedFileKeepsItsLink(writer);
}

// The replaced file keeps its permissions (and, for root saving a user's file, its owner); a new
// one gets those the umask gives any new file (the new file is private only while it is being
// written).
TEST(SafeFile, PermissionsAreThoseOfTheFileReplaced) {
    const mode_t previousMask = ::umask(027);
    const bool root = ::geteuid() == 0;
    for (const FileWriter& writer : writers()) {
        SCOPED_TRACE(writer.name);
        TemporaryHome home;
        const fs::path kept = home.path() / "kept.kva";
        std::ofstream(kept) << "OLD";
        ::chmod(kept.c_str(), 0604);
        if (root) {
            ASSERT_EQ(::chown(kept.c_str(), 65534, 65534), 0);
        }
        ASSERT_TRUE(writer.write(kept));
        ASSERT_TRUE(writer.write(home.path() / "new.kva"));
        struct stat info {};
        ASSERT_EQ(::stat(kept.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0604u);
        if (root) {
            EXPECT_EQ(info.st_uid, 65534u);
        }
        ASSERT_EQ(::stat((home.path() / "new.kva").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
    ::umask(previousMask);
}

// A pipe, a folder or a device where the file would go is left as it is and the write fails.
TEST(SafeFile, NothingButARegularFileIsReplaced) {
    for (const FileWriter& writer : writers()) {
        SCOPED_TRACE(writer.name);
        TemporaryHome home;
        const fs::path pipe = home.path() / "pipe.kva";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const fs::path folder = home.path() / "folder.kva";
        fs::create_directories(folder);
        const fs::path linkToPipe = home.path() / "link.kva";
        fs::create_symlink(pipe, linkToPipe);
        std::vector<std::pair<fs::path, fs::file_type>> cases = {
            {pipe, fs::file_type::fifo},
            {folder, fs::file_type::directory},
            {linkToPipe, fs::file_type::symlink},
        };
        const fs::path device = home.path() / "null.kva";
        if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
            cases.push_back({device, fs::file_type::character});
        }
        for (const auto& [path, type] : cases) {
            SCOPED_TRACE(path.string());
            EXPECT_FALSE(writer.write(path));
            EXPECT_EQ(fs::symlink_status(path).type(), type);
        }
        EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
        EXPECT_EQ(namesIn(home.path()).size(), cases.size());  // nothing left beside them
    }
}

}  // namespace
