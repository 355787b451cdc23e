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
#include <set>

#include "formats/atomic_file.h"
#include "formats/patch_file.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;

struct Writer {
    const char* name;
    std::function<bool(const fs::path&)> write;
    std::string mark;  // found in what the writer writes
};

std::vector<Writer> writers() {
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

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool holds(const fs::path& path, const std::string& mark) {
    return fileText(path).find(mark) != std::string::npos;
}

// Links at the names a partial file had or might have: none is followed, none is replaced, and
// nothing is left beside the file once it is written.
TEST(SafeFile, LinksPlantedBesideTheFileAreNeverFollowed) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        TemporaryHome home;
        const fs::path folder = home.path() / "mine";
        const fs::path elsewhere = home.path() / "elsewhere";
        fs::create_directories(folder);
        fs::create_directories(elsewhere);
        const fs::path victim = elsewhere / "victim";
        const fs::path ghost = elsewhere / "ghost";
        std::ofstream(victim) << "VICTIM";
        const fs::path target = folder / "session.kva";
        const std::pair<const char*, fs::path> planted[] = {
            {"session.kva.saving", victim},
            {"session.kva.partial", victim},
            {"session.kva.rendering", ghost},  // leads nowhere yet
            {".session.kva.saving", victim},
        };
        for (const auto& [name, to] : planted)
            fs::create_symlink(to, folder / name);
        for (int pass = 0; pass < 2; ++pass) {  // made, then replaced
            ASSERT_TRUE(writer.write(target));
            EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
            EXPECT_TRUE(holds(target, writer.mark));
            EXPECT_EQ(fileText(victim), "VICTIM");
            EXPECT_FALSE(fs::exists(fs::symlink_status(ghost)));
            for (const auto& [name, to] : planted) {
                EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
                EXPECT_EQ(fs::read_symlink(folder / name), to) << name;
            }
            EXPECT_EQ(namesIn(folder).size(), std::size(planted) + 1);
        }
    }
}

// A file that is a link (as when the user keeps it elsewhere): the link stays as it was and the
// file it leads to holds what was written, however the link is spelled.
TEST(SafeFile, AFileThatIsALinkKeepsItsLink) {
    struct Case {
        const char* name;
        fs::path link;     // relative to the home
        fs::path to;       // what the link holds
        fs::path reached;  // the file written, relative to the home
        bool existing;
    };
    const Case cases[] = {
        {"absolute", "mine/a.kva", "", "kept/a.kva", true},
        {"relative", "mine/b.kva", "../kept/b.kva", "kept/b.kva", true},
        {"chain", "mine/c.kva", "c-link.kva", "kept/c.kva", true},
        {"to a file not yet there", "mine/d.kva", "../kept/d.kva", "kept/d.kva", false},
    };
    for (const Writer& writer : writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ", " + c.name);
            TemporaryHome home;
            fs::create_directories(home.path() / "mine");
            fs::create_directories(home.path() / "kept");
            const fs::path reached = home.path() / c.reached;
            if (c.existing) std::ofstream(reached) << "OLD";
            fs::path to = c.to.empty() ? reached : c.to;
            if (std::string(c.name) == "chain") {
                fs::create_symlink(reached, home.path() / "mine" / c.to);
            }
            const fs::path link = home.path() / c.link;
            fs::create_symlink(to, link);
            ASSERT_TRUE(writer.write(link));
            ASSERT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(fs::read_symlink(link), to);
            EXPECT_EQ(fs::symlink_status(reached).type(), fs::file_type::regular);
            EXPECT_TRUE(holds(reached, writer.mark));
            EXPECT_EQ(namesIn(home.path() / "kept").size(), 1u);  // nothing left beside it
        }
    }
}

// The replaced file keeps its permissions (and, for root saving a user's file, its owner); a new
// one gets those the umask gives any new file (the new file is private only while it is being
// written).
TEST(SafeFile, PermissionsAreThoseOfTheFileReplaced) {
    const mode_t previousMask = ::umask(027);
    const bool root = ::geteuid() == 0;
    for (const Writer& writer : writers()) {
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
    for (const Writer& writer : writers()) {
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
