// The main of every test program: the tests run in a home of their own, made for the run and
// removed after it, so that nothing a test leaves behind (an export written at shutdown, a host's
// caches, a plugin's slot files) reaches the user's real folders, whatever the test forgot. A test
// that checks what lands in the user's folders makes a TemporaryHome of its own inside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ScratchHome : public testing::Environment {
public:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelo-tests-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setenv("HOME", root.c_str(), 1);
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            ::unsetenv(name);
        }
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(root);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::current_path(previousDirectory, ignored);
        std::filesystem::remove_all(root, ignored);
    }

private:
    std::filesystem::path root;
    std::filesystem::path previousDirectory;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ScratchHome);  // gtest owns and deletes it
    return RUN_ALL_TESTS();
}
