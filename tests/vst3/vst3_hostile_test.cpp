// A host that breaks the rules: event lists and parameter changes that claim more than they
// hold, ids and pitches outside every range, values that are no number, offsets outside the
// block, buffers missing, a context full of nonsense, view rectangles across the whole 32-bit
// range. The plugin plays on, or refuses the block, and never reads or writes outside what it was
// given (the sanitizer builds check that).
#include <travesty/view.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/vst3/vst3_fixture.h"

namespace {

using vst3test::Instance;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Vst3Hostile, NotesAndPointsOutsideEveryRangeAreIgnored) {
    Instance plugin(48000.0);
    vst3test::setCleanSine(plugin);
    for (const int pitch : {-1, 128, 32767, -32768}) {
        plugin.noteOn(10, pitch, 0.5f);
        plugin.noteOff(11, pitch);
    }
    plugin.noteOn(12, 60, std::numeric_limits<float>::quiet_NaN());
    plugin.noteOn(13, 61, std::numeric_limits<float>::infinity());
    v3_event odd = {};
    odd.type = 4711;
    plugin.event(14, odd);
    odd.type = V3_EVENT_NOTE_ON;
    odd.bus_index = 3;  // a bus the plugin does not have
    odd.note_on.pitch = 62;
    odd.note_on.velocity = 1.0f;
    plugin.event(15, odd);
    for (const v3_param_id id : {0u, 2u, 43u, 0xFFFFFFFFu})
        plugin.parameter(20, id, 0.5);
    plugin.parameter(21, plugin.idOf("Master Level"), kNaN);
    plugin.parameter(22, plugin.idOf("Pattern"), 1e300);
    plugin.parameter(23, plugin.idOf("Filter Cutoff"), 1e300);
    plugin.noteOn(30, 69);  // and the plugin plays on
    plugin.play(4096);
    for (std::size_t i = 0; i < plugin.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(plugin.left[i])) << i;
    }
    EXPECT_EQ(probe::peak(claptest::segment(plugin.left, 0, 30)), 0.0);
    EXPECT_GT(probe::rms(plugin.left), 0.01);
    EXPECT_EQ(plugin.allocationsInProcess(), 0u);
}

// Process data as a broken host hands it over.
TEST(Vst3Hostile, BrokenProcessDataIsRefusedWithoutCrashing) {
    Instance plugin(48000.0);
    const v3_audio_processor& proc = plugin.processorTable().proc;
    v3_audio_processor** self = plugin.processor();
    EXPECT_NE(proc.process(self, nullptr), V3_OK);

    float left[64] = {};
    float* channels[2] = {left, nullptr};
    v3_audio_bus_buffers output = {};
    output.num_channels = 2;
    output.channel_buffers_32 = channels;
    v3_process_data data = {};
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = 64;
    data.num_output_buses = 1;
    data.outputs = &output;
    EXPECT_NE(proc.process(self, &data), V3_OK);  // a channel missing
    output.channel_buffers_32 = nullptr;
    EXPECT_NE(proc.process(self, &data), V3_OK);
    output.num_channels = 1;
    EXPECT_NE(proc.process(self, &data), V3_OK);
    data.outputs = nullptr;
    EXPECT_NE(proc.process(self, &data), V3_OK);
    data.nframes = -5;
    EXPECT_NE(proc.process(self, &data), V3_OK);
    data.nframes = 0;  // parameters only: no buffers needed
    EXPECT_EQ(proc.process(self, &data), V3_OK);

    float right[64] = {};
    channels[1] = right;
    output.num_channels = 2;
    output.channel_buffers_32 = channels;
    data.outputs = &output;
    // More than the host said it would send, beyond the buffers: refused before a write.
    data.nframes = Instance::kMaxBlock + 1;
    EXPECT_NE(proc.process(self, &data), V3_OK);
    data.nframes = 64;
    data.symbolic_sample_size = V3_SAMPLE_64;
    EXPECT_NE(proc.process(self, &data), V3_OK);
    data.symbolic_sample_size = V3_SAMPLE_32;

    // A context of nonsense.
    v3_process_context context = {};
    context.state = 0xFFFFFFFF;
    context.bpm = kNaN;
    context.project_time_quarters = std::numeric_limits<double>::infinity();
    context.bar_position_quarters = -1e308;
    context.time_sig_numerator = std::numeric_limits<std::int32_t>::min();
    context.time_sig_denom = 0;
    data.ctx = &context;
    EXPECT_EQ(proc.process(self, &data), V3_OK);
    context.time_sig_numerator = std::numeric_limits<std::int32_t>::max();
    context.time_sig_denom = 1;
    context.bpm = 1e300;
    context.project_time_quarters = 1e300;
    EXPECT_EQ(proc.process(self, &data), V3_OK);
    for (const float sample : left)
        EXPECT_TRUE(std::isfinite(sample));
}

// Host objects that claim more than they hold, or fail: counts of every size, queues and points
// that do not come, tables with functions missing.
struct LyingList {
    const v3_event_list_cpp* table;
};

std::uint32_t V3_API hugeCount(void*) {
    return 0xFFFFFFFF;
}

v3_result V3_API failingEvent(void*, std::int32_t, v3_event*) {
    return V3_INVALID_ARG;
}

std::int32_t V3_API hugeQueueCount(void*) {
    return std::numeric_limits<std::int32_t>::max();
}

v3_param_value_queue** V3_API noQueue(void*, std::int32_t) {
    return nullptr;
}

struct LyingQueue {
    const v3_param_value_queue_cpp* table;
};

v3_param_id V3_API cutoffId(void*) {
    return 3 + 5;
}

v3_result V3_API failingPoint(void*, std::int32_t, std::int32_t*, double*) {
    return V3_INVALID_ARG;
}

std::int32_t V3_API negativeCount(void*) {
    return -7;
}

v3_param_value_queue** V3_API lyingQueue(void*, std::int32_t);

const v3_param_value_queue_cpp kLyingQueueTable = {
    {nullptr, nullptr, nullptr}, {cutoffId, hugeQueueCount, failingPoint, nullptr}};
LyingQueue lying = {&kLyingQueueTable};

v3_param_value_queue** V3_API lyingQueue(void*, std::int32_t index) {
    return index % 2 == 0 ? reinterpret_cast<v3_param_value_queue**>(&lying) : nullptr;
}

TEST(Vst3Hostile, HostObjectsThatLieAreBelievedOnlySoFar) {
    Instance plugin(48000.0);
    const v3_audio_processor& proc = plugin.processorTable().proc;
    float left[128] = {};
    float right[128] = {};
    float* channels[2] = {left, right};
    v3_audio_bus_buffers output = {};
    output.num_channels = 2;
    output.channel_buffers_32 = channels;

    const v3_event_list_cpp listTable = {{nullptr, nullptr, nullptr},
                                         {hugeCount, failingEvent, nullptr}};
    LyingList list = {&listTable};
    const v3_param_changes_cpp changesTable = {{nullptr, nullptr, nullptr},
                                               {hugeQueueCount, lyingQueue, nullptr}};
    LyingList changes = {reinterpret_cast<const v3_event_list_cpp*>(&changesTable)};
    const v3_param_changes_cpp emptyTable = {{nullptr, nullptr, nullptr},
                                             {negativeCount, noQueue, nullptr}};
    LyingList empty = {reinterpret_cast<const v3_event_list_cpp*>(&emptyTable)};
    const v3_event_list_cpp missingTable = {{nullptr, nullptr, nullptr},
                                            {nullptr, nullptr, nullptr}};
    LyingList missing = {&missingTable};

    for (LyingList* params : {&changes, &empty, &missing}) {
        v3_process_data data = {};
        data.symbolic_sample_size = V3_SAMPLE_32;
        data.nframes = 128;
        data.num_output_buses = 1;
        data.outputs = &output;
        data.input_events =
            reinterpret_cast<v3_event_list**>(params == &missing ? &missing : &list);
        data.input_params = reinterpret_cast<v3_param_changes**>(params);
        EXPECT_EQ(proc.process(plugin.processor(), &data), V3_OK);
        LyingList* nothing = nullptr;
        data.input_events = reinterpret_cast<v3_event_list**>(&nothing);
        data.input_params = reinterpret_cast<v3_param_changes**>(&nothing);
        EXPECT_EQ(proc.process(plugin.processor(), &data), V3_OK);
    }
}

// A rectangle's sides, left, top, right, bottom, to compare and print.
std::array<std::int32_t, 4> sides(const v3_view_rect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// The view's rectangles as a host may hand them over, spanning the whole 32-bit range or standing
// on their heads: on_size takes a size the editor can show and refuses the others, and
// check_size_constraint turns any rectangle into the panel's shape between its least and largest
// sizes, inside the 32-bit range; nothing wraps (the sanitizer builds check the arithmetic too).
TEST(Vst3Hostile, ViewRectanglesAtTheEndsOfTheRangeNeitherWrapNorPassForOtherSizes) {
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    Instance plugin(48000.0);
    v3_plugin_view** view =
        plugin.controllerTable().ctrl.create_view(plugin.controller(), "editor");
    ASSERT_NE(view, nullptr);
    const v3_plugin_view_cpp& table = vst3test::tableOf<v3_plugin_view_cpp>(view);

    struct SizeCase {
        v3_view_rect rect;
        v3_result result;
        v3_view_rect kept;  // get_size after it
    };
    const SizeCase sizes[] = {
        {{0, 0, 768, 432}, V3_OK, {0, 0, 768, 432}},
        {{kLeast, 0, kLeast + 960, 540}, V3_OK, {0, 0, 960, 540}},
        {{kMost - 100, kMost - 50, kMost, kMost}, V3_OK, {0, 0, 100, 50}},
        {{kLeast, kLeast, kMost, kMost}, V3_INVALID_ARG, {0, 0, 100, 50}},
        // 32-bit differences that wrap to 1 and to a plain size.
        {{kMost, 0, kLeast, 432}, V3_INVALID_ARG, {0, 0, 100, 50}},
        {{0, kMost, 768, kLeast + 431}, V3_INVALID_ARG, {0, 0, 100, 50}},
        {{kMost, kMost, kLeast, kLeast}, V3_INVALID_ARG, {0, 0, 100, 50}},
    };
    for (const SizeCase& size : sizes) {
        v3_view_rect rect = size.rect;
        EXPECT_EQ(table.view.on_size(view, &rect), size.result)
            << ::testing::PrintToString(sides(size.rect));
        v3_view_rect kept = {};
        ASSERT_EQ(table.view.get_size(view, &kept), V3_OK);
        EXPECT_EQ(sides(kept), sides(size.kept))
            << "after " << ::testing::PrintToString(sides(size.rect));
    }

    struct ShapeCase {
        v3_view_rect rect;
        v3_view_rect shaped;
    };
    const ShapeCase shapes[] = {
        {{0, 0, 1152, 648}, {0, 0, 1152, 648}},
        {{-50, -50, 718, 400}, {-50, -50, 718, 382}},
        // Larger than the largest size: the largest, 16384 wide.
        {{100, 100, 20100, 20100}, {100, 100, 16484, 9316}},
        {{kLeast, kLeast, kMost, kMost}, {kLeast, kLeast, kLeast + 16384, kLeast + 9216}},
        {{kLeast, 0, 0, kMost}, {kLeast, 0, kLeast + 16384, 9216}},
        // Smaller than the least, or on its head: the least, moved back inside the range.
        {{kMost - 10, kMost - 10, kMost, kMost}, {kMost - 384, kMost - 216, kMost, kMost}},
        {{kMost, kMost, kLeast, kLeast}, {kMost - 384, kMost - 216, kMost, kMost}},
        {{kLeast, kLeast, kLeast + 10, kLeast + 10}, {kLeast, kLeast, kLeast + 384, kLeast + 216}},
    };
    for (const ShapeCase& shape : shapes) {
        v3_view_rect rect = shape.rect;
        EXPECT_EQ(table.view.check_size_constraint(view, &rect), V3_OK);
        EXPECT_EQ(sides(rect), sides(shape.shaped))
            << "from " << ::testing::PrintToString(sides(shape.rect));
    }
    table.unref(view);
}

}  // namespace
