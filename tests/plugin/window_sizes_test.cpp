// Every format's editor window is sized by the one rule (editor/editor_size.h), asked through the
// format's own calls: the panel's shape suggested for a host's size (CLAP's adjust_size, VST3's
// check_size_constraint), no smaller than the least and no larger than the largest, and a size
// the window then takes (set_size, on_size); the window's default size. No window is shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/clap/clap_host.h"
#include "tests/vst3/vst3_host.h"

namespace {

// The first pair is the size a host asks for, the second the size the editor must answer with.
struct SizeCase {
    std::int32_t width;
    std::int32_t height;
    std::int32_t suggestedWidth;
    std::int32_t suggestedHeight;
};

// The expected sizes keep 16:9 and fit inside the request: 1000 x 1000 is bound by its width, and
// 1000 * 9 / 16 = 562.5 comes out as 563, while 2000 x 450 is bound by its height, 450 * 16 / 9 =
// 800. A size already in shape comes back unchanged. Requests below 384 x 216, zero included, are
// raised to it, and those beyond 16384 x 9216 are brought down to it.
constexpr SizeCase kCases[] = {
    {1000, 1000, 1000, 563},     {2000, 450, 800, 450}, {1536, 864, 1536, 864},
    {10, 10, 384, 216},          {0, 0, 384, 216},      {20000, 11250, 16384, 9216},
    {16384, 16384, 16384, 9216},
};

enum class Format { Clap, Vst3 };

// A format's editor as a host sizes it before it shows it.
class SizedEditor {
public:
    // Only the chosen format's members are filled and the other's stay null, which the destructor
    // relies on. The outcome is kept in created because a constructor cannot return it, so a test
    // checks ready() before any other call.
    explicit SizedEditor(Format format) : format(format) {
        if (format == Format::Clap) {
            clap = std::make_unique<claptest::Instance>(48000.0);
            gui = clap->gui();
            created = gui != nullptr && gui->create(clap->plugin(), CLAP_WINDOW_API_X11, false);
        } else {
            vst3 = std::make_unique<vst3test::Instance>(48000.0);
            view = vst3->controllerTable().ctrl.create_view(vst3->controller(), "editor");
            created = view != nullptr;
        }
    }
    // The editor goes first, while the plugin instance it came from still lives: the unique_ptr
    // members are destroyed only after this body has run. A CLAP gui whose create failed was never
    // made, so it is not destroyed.
    ~SizedEditor() {
        if (gui != nullptr && created) gui->destroy(clap->plugin());
        if (view != nullptr) table().unref(view);
    }
    // A copy would destroy or unref the same editor a second time.
    SizedEditor(const SizedEditor&) = delete;
    SizedEditor& operator=(const SizedEditor&) = delete;

    bool ready() const { return created; }
    // Width and height carry the request in and the suggestion out; when the plugin refuses they
    // are left as they were.
    bool suggest(std::int32_t& width, std::int32_t& height) {
        if (format == Format::Clap) {
            auto w = std::uint32_t(width);
            auto h = std::uint32_t(height);
            if (!gui->adjust_size(clap->plugin(), &w, &h)) return false;
            width = std::int32_t(w);
            height = std::int32_t(h);
            return true;
        }
        // VST3 passes edges rather than a size, so the request is laid from the origin and the
        // answer is read back as differences of edges.
        v3_view_rect rect = {0, 0, width, height};
        if (table().view.check_size_constraint(view, &rect) != V3_OK) return false;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        return true;
    }
    // Sets the size without asking for a suggestion first, so a test can also offer one that must
    // be refused.
    bool take(std::int32_t width, std::int32_t height) {
        if (format == Format::Clap)
            return gui->set_size(clap->plugin(), std::uint32_t(width), std::uint32_t(height));
        v3_view_rect rect = {0, 0, width, height};
        return table().view.on_size(view, &rect) == V3_OK;
    }
    bool size(std::int32_t& width, std::int32_t& height) {
        if (format == Format::Clap) {
            std::uint32_t w = 0;
            std::uint32_t h = 0;
            if (!gui->get_size(clap->plugin(), &w, &h)) return false;
            width = std::int32_t(w);
            height = std::int32_t(h);
            return true;
        }
        v3_view_rect rect = {};
        if (table().view.get_size(view, &rect) != V3_OK) return false;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        return true;
    }

private:
    // Valid only for the VST3 format with a view that was created, since it reads the function
    // table through that view.
    const v3_plugin_view_cpp& table() const { return vst3test::tableOf<v3_plugin_view_cpp>(view); }

    Format format;
    std::unique_ptr<claptest::Instance> clap;
    const clap_plugin_gui_t* gui = nullptr;
    std::unique_ptr<vst3test::Instance> vst3;
    v3_plugin_view** view = nullptr;
    bool created = false;
};

class WindowSizes : public ::testing::TestWithParam<Format> {};

// One editor goes through the whole list, so each case starts from the size the case before left.
// The default of 1152 x 648 is read first, before anything has resized it.
TEST_P(WindowSizes, TheSuggestedSizeIsThePanelsShapeAndTheWindowTakesIt) {
    SizedEditor editor(GetParam());
    ASSERT_TRUE(editor.ready());
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(editor.size(width, height));
    EXPECT_EQ(width, 1152);
    EXPECT_EQ(height, 648);
    for (const SizeCase& asked : kCases) {
        SCOPED_TRACE(std::to_string(asked.width) + " x " + std::to_string(asked.height));
        // These two serve as request and answer at once, so they are filled afresh from the case
        // before each call.
        width = asked.width;
        height = asked.height;
        ASSERT_TRUE(editor.suggest(width, height));
        EXPECT_EQ(width, asked.suggestedWidth);
        EXPECT_EQ(height, asked.suggestedHeight);
        EXPECT_TRUE(editor.take(width, height)) << "the size it suggested";
        std::int32_t takenWidth = 0;
        std::int32_t takenHeight = 0;
        ASSERT_TRUE(editor.size(takenWidth, takenHeight));
        EXPECT_EQ(takenWidth, width);
        EXPECT_EQ(takenHeight, height);
    }
    // A width of zero and a width one above the largest, 16384, are refused outright rather than
    // corrected as a suggestion would be.
    EXPECT_FALSE(editor.take(0, 100));
    EXPECT_FALSE(editor.take(16385, 100));
}

INSTANTIATE_TEST_SUITE_P(Formats, WindowSizes, ::testing::Values(Format::Clap, Format::Vst3),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             // The returned text becomes the end of the test's name, where
                             // GoogleTest accepts only letters, digits and underscores.
                             return std::string(info.param == Format::Clap ? "Clap" : "Vst3");
                         });

}  // namespace
