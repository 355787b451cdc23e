// Checks every writer of the user's files passes: links planted beside the file (at the names
// partial files once had) are never followed, and a file that is a link keeps its link while the
// file it leads to is replaced, however the link is spelled.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "tests/user_files.h"

struct FileWriter {
    const char* name;
    std::function<bool(const std::filesystem::path&)> write;
    std::string mark;  // found in what the writer writes
};

inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

inline bool holds(const std::filesystem::path& path, const std::string& mark) {
    return fileText(path).find(mark) != std::string::npos;
}

// None is followed, none is replaced, and nothing is left beside the file once it is written.
inline void expectPlantedLinksIgnored(const FileWriter& writer) {
    namespace fs = std::filesystem;
    SCOPED_TRACE(writer.name);
    TemporaryHome home;
    const fs::path folder = home.path() / "mine";
    const fs::path elsewhere = home.path() / "elsewhere";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    const fs::path victim = elsewhere / "victim";
    const fs::path ghost = elsewhere / "ghost";
    std::ofstream(victim) << "VICTIM";
    const fs::path target = folder / "file.kva";
    const std::pair<const char*, fs::path> planted[] = {
        {"file.kva.saving", victim},
        {"file.kva.partial", victim},
        {"file.kva.rendering", ghost},  // leads nowhere yet
        {".file.kva.saving", victim},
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

inline void expectLinkedFileKeepsItsLink(const FileWriter& writer) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        fs::path link;     // relative to the home
        fs::path to;       // what the link holds (empty: the reached file's absolute path)
        fs::path reached;  // the file written, relative to the home
        bool existing;
    };
    const Case cases[] = {
        {"absolute", "mine/a.kva", "", "kept/a.kva", true},
        {"relative", "mine/b.kva", "../kept/b.kva", "kept/b.kva", true},
        {"chain", "mine/c.kva", "c-link.kva", "kept/c.kva", true},
        {"to a file not yet there", "mine/d.kva", "../kept/d.kva", "kept/d.kva", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(writer.name) + ", " + c.name);
        TemporaryHome home;
        fs::create_directories(home.path() / "mine");
        fs::create_directories(home.path() / "kept");
        const fs::path reached = home.path() / c.reached;
        if (c.existing) std::ofstream(reached) << "OLD";
        const fs::path to = c.to.empty() ? reached : c.to;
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
