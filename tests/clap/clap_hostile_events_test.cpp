// Whatever a host hands over, the plugin reads only what is there and plays on: events shorter
// than their type, sizes smaller than a header, times past the block, other event spaces, keys and
// parameter ids out of range, NaN and infinite values, a transport of nonsense, output buffers
// that are not what the port declares. Run under the address sanitizer's build of the suite, a
// read past an event's declared size is caught (each event sits in a heap block of exactly its
// bytes; a CLAP host's list always holds at least a whole header).
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/clap/clap_fixture.h"

namespace {

using claptest::Instance;
using claptest::rmsOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

template <typename T>
std::vector<std::uint8_t> bytesOf(const T& event, std::size_t size = sizeof(T)) {
    std::vector<std::uint8_t> bytes(size);
    std::memcpy(bytes.data(), &event, std::min(size, sizeof(T)));
    return bytes;
}

clap_event_note_t note(std::uint16_t type, int key, double velocity) {
    clap_event_note_t event = {};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    event.note_id = -1;
    event.key = std::int16_t(key);
    event.velocity = velocity;
    return event;
}

clap_event_param_value_t value(clap_id id, double to) {
    clap_event_param_value_t event = {};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    event.value = to;
    return event;
}

void expectFinite(const Instance& plugin) {
    for (std::size_t i = 0; i < plugin.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(plugin.left[i]) && std::isfinite(plugin.right[i])) << i;
    }
}

// After the hostile block a note still plays at its pitch, and the parameters stand where they
// were: nothing the plugin refused moved them.
TEST(ClapHostileEvents, MalformedEventsAreSkippedAndThePluginPlaysOn) {
    Instance plugin(48000.0);
    claptest::setCleanSine(plugin);
    plugin.play(256);
    const std::string before = plugin.saveState();

    const clap_id cutoff = plugin.idOf("Filter Cutoff");
    clap_event_note_t loud = note(CLAP_EVENT_NOTE_ON, 60, 1.0);
    loud.header.size = sizeof(clap_event_header_t);  // a note on that claims only its header
    clap_event_note_t otherSpace = note(CLAP_EVENT_NOTE_ON, 62, 1.0);
    otherSpace.header.space_id = 7;
    clap_event_header_t tiny = {4, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
    clap_event_param_value_t shortValue = value(cutoff, 0.1);
    shortValue.header.size = sizeof(clap_event_param_value_t) - 8;
    clap_event_midi_t shortMidi = {};
    shortMidi.header = {sizeof(clap_event_header_t) + 2, 0, CLAP_CORE_EVENT_SPACE_ID,
                        CLAP_EVENT_MIDI, 0};
    shortMidi.data[0] = 0x90;
    shortMidi.data[1] = 64;
    clap_event_header_t unknown = {sizeof(clap_event_header_t), 0, CLAP_CORE_EVENT_SPACE_ID, 999,
                                   0};

    const std::vector<std::vector<std::uint8_t>> hostile = {
        bytesOf(loud, sizeof(clap_event_header_t)),
        bytesOf(otherSpace),
        bytesOf(tiny),  // a header that claims less than itself
        bytesOf(shortValue, shortValue.header.size),
        bytesOf(shortMidi, shortMidi.header.size),
        bytesOf(unknown),
        bytesOf(note(CLAP_EVENT_NOTE_ON, 300, 1.0)),
        bytesOf(note(CLAP_EVENT_NOTE_ON, -7, 1.0)),
        bytesOf(note(CLAP_EVENT_NOTE_ON, 64, kNaN)),
        bytesOf(note(CLAP_EVENT_NOTE_OFF, 32000, 0.0)),
        bytesOf(note(CLAP_EVENT_NOTE_CHOKE, -30000, 0.0)),
        bytesOf(value(cutoff, kNaN)),
        bytesOf(value(cutoff, kInfinity)),
        bytesOf(value(cutoff, -kInfinity)),
        bytesOf(value(CLAP_INVALID_ID, 0.5)),
        bytesOf(value(0, 0.5)),
        bytesOf(value(plugin.idOf("Pattern") + 1, 0.5)),
        bytesOf(value(plugin.idOf("Pattern"), kNaN)),
    };
    for (const auto& bytes : hostile)
        plugin.raw(300, bytes);
    // The host's stop: all sound off.
    clap_event_midi_t late = {};
    late.header = {sizeof late, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    late.data[0] = 0xB0;
    late.data[1] = 120;  // all sound off
    plugin.raw(400, bytesOf(late));
    plugin.play(1024);
    expectFinite(plugin);
    EXPECT_EQ(plugin.saveState(), before);
    EXPECT_EQ(probe::peak(claptest::segment(plugin.left, 256, 1024)), 0.0) << "no note played";

    const std::size_t start = plugin.left.size();
    plugin.noteOn(start, 69);
    plugin.play(24000);
    EXPECT_NEAR(claptest::pitchOf(plugin.left, start + 4800, 14400, 48000.0), 440.0, 0.2);
}

// Every byte of a note event given to the plugin cut short, one size at a time: nothing is read
// past the size (the sanitizer's build checks), and only the whole event plays.
TEST(ClapHostileEvents, EventsCutAtEverySizeAreReadNoFurther) {
    for (std::size_t size = 0; size <= sizeof(clap_event_note_t); ++size) {
        SCOPED_TRACE(size);
        Instance plugin(48000.0);
        claptest::setCleanSine(plugin);
        clap_event_note_t on = note(CLAP_EVENT_NOTE_ON, 69, 0.8);
        on.header.size = std::uint32_t(size);
        plugin.raw(0, bytesOf(on, std::max(size, sizeof(clap_event_header_t))));
        plugin.play(2048);
        const bool whole = size == sizeof(clap_event_note_t);
        EXPECT_EQ(probe::peak(plugin.left) > 0.0, whole);
    }
}

TEST(ClapHostileEvents, ANonsenseTransportStopsNothingForGood) {
    Instance plugin(48000.0);
    claptest::setCleanSine(plugin);
    claptest::Transport nonsense;
    nonsense.tempo = kNaN;
    nonsense.beats = 1e12;
    nonsense.bar = std::numeric_limits<std::int32_t>::min();
    nonsense.barStart = -1e12;
    nonsense.beatsPerBar = 0;
    nonsense.beatUnit = 0;
    plugin.transport(0, nonsense);
    clap_event_transport_t extreme = claptest::transportEvent({.tempo = 1e300, .beats = 0.0});
    extreme.song_pos_beats = std::numeric_limits<clap_beattime>::min();
    extreme.bar_start = std::numeric_limits<clap_beattime>::max();
    plugin.raw(100, bytesOf(extreme));
    clap_event_transport_t cut = extreme;
    cut.header.size = sizeof cut - 1;  // too short for a transport
    plugin.raw(200, bytesOf(cut, sizeof cut - 1));
    plugin.noteOn(300, 69);
    plugin.play(9600);
    expectFinite(plugin);
    EXPECT_GT(rmsOf(plugin.left, 4800, 4800), 0.05);
}

// Output buffers other than the one stereo output declared: the block is refused, nothing is
// written anywhere, and the next good block plays.
TEST(ClapHostileEvents, OutputBuffersNotAsDeclaredAreRefused) {
    Instance plugin(48000.0);
    const clap_plugin_t* clap = plugin.plugin();
    float one[64] = {};
    float* mono[1] = {one};
    float* missing[2] = {one, nullptr};
    clap_audio_buffer_t monoBuffer = {mono, nullptr, 1, 0, 0};
    clap_audio_buffer_t halfBuffer = {missing, nullptr, 2, 0, 0};
    clap_audio_buffer_t doubles = {nullptr, nullptr, 2, 0, 0};
    for (clap_audio_buffer_t* buffer : {&monoBuffer, &halfBuffer, &doubles}) {
        clap_process_t process = {};
        process.frames_count = 64;
        process.audio_outputs = buffer;
        process.audio_outputs_count = 1;
        EXPECT_EQ(clap->process(clap, &process), CLAP_PROCESS_ERROR);
    }
    clap_process_t none = {};
    none.frames_count = 64;
    EXPECT_EQ(clap->process(clap, &none), CLAP_PROCESS_ERROR);
    EXPECT_EQ(clap->process(clap, nullptr), CLAP_PROCESS_ERROR);

    // No event lists at all: the block plays.
    float left[64], right[64];
    float* channels[2] = {left, right};
    clap_audio_buffer_t stereo = {channels, nullptr, 2, 0, 0};
    none.audio_outputs = &stereo;
    none.audio_outputs_count = 1;
    EXPECT_EQ(clap->process(clap, &none), CLAP_PROCESS_CONTINUE);
    plugin.noteOn(0, 69);
    EXPECT_EQ(plugin.run(2048), CLAP_PROCESS_CONTINUE);
    EXPECT_GT(probe::peak(plugin.left), 0.0);
}

}  // namespace
