// Event buffers as a broken or hostile host might hand them over, built byte by byte: every block
// finishes, nothing is read past the atom that holds it (each buffer is a heap block of exactly
// its bytes, so the address sanitizer sees any read beyond), and in a sequence that is itself
// whole, the events after a damaged one still play.
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/time/time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "tests/lv2/plugin_fixture.h"

namespace {

using lv2test::PluginInstance;
using lv2test::world;

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 256;
constexpr std::int64_t kNoteFrame = 40;

LV2_URID id(const char* uri) {
    return world().map(uri);
}

// Bytes of an atom sequence as a host would write them, with room to write them wrongly. Each
// event starts on the next 8-byte boundary; the last one is not padded, so the buffer ends right
// after its body.
class SequenceBytes {
public:
    SequenceBytes() {
        word(0);  // the sequence's size, set by bytes()
        word(id(LV2_ATOM__Sequence));
        word(0);  // unit: frames
        word(0);
    }

    void word(std::uint32_t value) { append(&value, sizeof value); }
    void append(const void* data, std::size_t size) {
        const std::size_t at = data_.size();
        data_.resize(at + size);
        std::memcpy(data_.data() + at, data, size);
    }
    // An event's time and atom header; the body follows through word() and append().
    void eventHead(std::int64_t frames, std::uint32_t size, std::uint32_t type) {
        while (data_.size() % 8 != 0)
            data_.push_back(0);
        append(&frames, sizeof frames);
        word(size);
        word(type);
    }
    void note(std::int64_t frames) {
        const std::uint8_t on[3] = {0x90, 69, 100};
        eventHead(frames, sizeof on, id(LV2_MIDI__MidiEvent));
        append(on, sizeof on);
    }
    // A sequence claiming a size of its own rather than the bytes written.
    void claimSize(std::uint32_t size) { claimed = size; }

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out = data_;
        const std::uint32_t size = claimed != 0 ? claimed : std::uint32_t(out.size() - 8);
        std::memcpy(out.data(), &size, sizeof size);
        return out;
    }

private:
    std::vector<std::uint8_t> data_;
    std::uint32_t claimed = 0;
};

// One property of an object body: key, context, and a value atom of the given claimed size.
void property(SequenceBytes& out, const char* key, std::uint32_t size, std::uint32_t type,
              const void* body, std::size_t bodyBytes) {
    out.word(id(key));
    out.word(0);
    out.word(size);
    out.word(type);
    out.append(body, bodyBytes);
}

template <typename T>
void numberProperty(SequenceBytes& out, const char* key, const char* type, T value) {
    property(out, key, sizeof value, id(type), &value, sizeof value);
}

// A time:Position event whose object body is written by `body`; its atom claims `size` bytes, or
// the bytes written when size is 0.
void positionEvent(SequenceBytes& out, std::int64_t frames,
                   const std::function<void(SequenceBytes&)>& body, std::uint32_t size = 0) {
    SequenceBytes inner;
    inner.word(0);  // object id
    inner.word(id(LV2_TIME__Position));
    body(inner);
    const std::vector<std::uint8_t> written = inner.bytes();
    const std::size_t bodyBytes = written.size() - 16;  // the builder's own sequence header
    out.eventHead(frames, size != 0 ? size : std::uint32_t(bodyBytes), id(LV2_ATOM__Object));
    out.append(written.data() + 16, bodyBytes);
}

void rolling(SequenceBytes& out) {
    numberProperty(out, LV2_TIME__speed, LV2_ATOM__Float, 1.0f);
    numberProperty(out, LV2_TIME__beatsPerMinute, LV2_ATOM__Float, 120.0f);
}

struct Damage {
    const char* what;
    std::function<void(SequenceBytes&, std::int64_t frames)> write;
    bool laterEventsFollow;  // the sequence stays whole, so events after this one still play
};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> table = {
        {"a well-formed position",
         [](SequenceBytes& s, std::int64_t t) { positionEvent(s, t, rolling); }, true},
        {"a property value of 0xFFFFFFF0 bytes",
         [](SequenceBytes& s, std::int64_t t) {
             positionEvent(s, t, [](SequenceBytes& o) {
                 const float speed = 1.0f;
                 property(o, LV2_TIME__speed, 0xFFFFFFF0u, id(LV2_ATOM__Float), &speed, 4);
             });
         },
         true},
        {"an object shorter than its body header",
         [](SequenceBytes& s, std::int64_t t) {
             s.eventHead(t, 4, id(LV2_ATOM__Object));
             s.word(0);
         },
         true},
        {"an object of no bytes",
         [](SequenceBytes& s, std::int64_t t) { s.eventHead(t, 0, id(LV2_ATOM__Object)); }, true},
        {"a blank object shorter than its body header",
         [](SequenceBytes& s, std::int64_t t) {
             s.eventHead(t, 4, id(LV2_ATOM__Blank));
             s.word(0);
         },
         true},
        {"a property running past its object",
         [](SequenceBytes& s, std::int64_t t) {
             positionEvent(
                 s, t,
                 [](SequenceBytes& o) {
                     const double tempo = 90.0;
                     property(o, LV2_TIME__beatsPerMinute, 8, id(LV2_ATOM__Double), &tempo, 4);
                 },
                 8 + 16 + 4);
         },
         true},
        {"a property header cut by its object's end",
         [](SequenceBytes& s, std::int64_t t) {
             positionEvent(
                 s, t,
                 [](SequenceBytes& o) {
                     o.word(id(LV2_TIME__speed));
                     o.word(0);
                 },
                 8 + 8);
         },
         true},
        {"a position whose size is not a multiple of 8",
         [](SequenceBytes& s, std::int64_t t) {
             positionEvent(
                 s, t,
                 [](SequenceBytes& o) {
                     numberProperty(o, LV2_TIME__speed, LV2_ATOM__Float, 1.0f);
                     const std::uint8_t odd[5] = {1, 2, 3, 4, 5};
                     property(o, LV2_TIME__bar, 5, id(LV2_ATOM__Long), odd, 5);
                 },
                 8 + 16 + 8 + 16 + 5);
         },
         true},
        {"a float where a long belongs, a long where a float belongs",
         [](SequenceBytes& s, std::int64_t t) {
             positionEvent(s, t, [](SequenceBytes& o) {
                 numberProperty(o, LV2_TIME__bar, LV2_ATOM__Float, 2.0f);
                 numberProperty(o, LV2_TIME__speed, LV2_ATOM__Long, std::int64_t(1));
                 numberProperty(o, LV2_TIME__beatsPerMinute, LV2_ATOM__Int, 120);
             });
         },
         true},
        {"number bodies too small for their types",
         [](SequenceBytes& s, std::int64_t t) {
             positionEvent(s, t, [](SequenceBytes& o) {
                 const std::uint32_t small = 1;
                 property(o, LV2_TIME__speed, 4, id(LV2_ATOM__Double), &small, 4);
                 property(o, LV2_TIME__frame, 4, id(LV2_ATOM__Long), &small, 4);
                 property(o, LV2_TIME__beatUnit, 2, id(LV2_ATOM__Int), &small, 2);
             });
         },
         true},
        {"a string and a vector where numbers belong",
         [](SequenceBytes& s, std::int64_t t) {
             positionEvent(s, t, [](SequenceBytes& o) {
                 property(o, LV2_TIME__speed, 4, id(LV2_ATOM__String), "fast", 4);
                 property(o, LV2_TIME__beatsPerMinute, 8, id(LV2_ATOM__Vector), "\0\0\0\0\0\0\0",
                          8);
             });
         },
         true},
        {"zero-size events of no type",
         [](SequenceBytes& s, std::int64_t t) {
             for (int i = 0; i < 5; ++i)
                 s.eventHead(t, 0, 0);
         },
         true},
        {"a MIDI event of no bytes",
         [](SequenceBytes& s, std::int64_t t) { s.eventHead(t, 0, id(LV2_MIDI__MidiEvent)); },
         true},
        {"a MIDI event of one byte",
         [](SequenceBytes& s, std::int64_t t) {
             s.eventHead(t, 1, id(LV2_MIDI__MidiEvent));
             s.append("\x90", 1);
         },
         true},
        {"an event reaching past the sequence's end",
         [](SequenceBytes& s, std::int64_t t) {
             s.eventHead(t, 1000, id(LV2_MIDI__MidiEvent));
             s.append("\x90\x40\x40", 3);
         },
         false},
        {"an event of 0xFFFFFFF8 bytes",
         [](SequenceBytes& s, std::int64_t t) {
             s.eventHead(t, 0xFFFFFFF8u, id(LV2_ATOM__Object));
             s.word(0);
             s.word(id(LV2_TIME__Position));
         },
         false},
        {"an event header cut by the sequence's end",
         [](SequenceBytes& s, std::int64_t t) { s.append(&t, sizeof t); }, false},
        {"a sequence claiming more than its buffer holds",
         [](SequenceBytes& s, std::int64_t) { s.claimSize(0xFFFFFFF0u); }, true},
    };
    return table;
}

// Runs one block, ending the test program if the block never returns: a plugin that hangs would
// hang the host's audio thread for good.
void runWithin(PluginInstance& plugin, const std::vector<std::uint8_t>& bytes, const char* what) {
    std::atomic<bool> done{false};
    std::thread audio([&] {
        plugin.runSequence(bytes, kBlock);
        done = true;
    });
    for (int waited = 0; !done && waited < 200; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!done) {
        std::fprintf(stderr, "run() did not return within 10 s for: %s\n", what);
        std::_Exit(3);
    }
    audio.join();
}

// A fresh instance whose event buffer is exactly `bytes` long, as the options it was given say;
// after the block it plays on for a while so a note that began in it sounds.
PluginInstance& playedInstance(std::unique_ptr<PluginInstance>& holder,
                               const std::vector<std::uint8_t>& bytes, const char* what) {
    holder = std::make_unique<PluginInstance>(world(), kRate, 0, std::uint32_t(bytes.size()));
    lv2test::setCleanSine(*holder);
    runWithin(*holder, bytes, what);
    holder->play(2048);
    return *holder;
}

TEST(PluginHostileEvents, ADamagedEventAtTheBuffersEndIsReadWithinIt) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.what);
        SequenceBytes sequence;
        sequence.note(kNoteFrame);
        damage.write(sequence, kNoteFrame + 20);
        std::unique_ptr<PluginInstance> holder;
        const PluginInstance& plugin = playedInstance(holder, sequence.bytes(), damage.what);
        // The note before the damage plays on its frame.
        EXPECT_EQ(lv2test::onsetAfter(plugin.left, 0, 0.0f), kNoteFrame);
    }
}

TEST(PluginHostileEvents, EventsAfterADamagedOneInAWholeSequenceStillPlay) {
    for (const Damage& damage : damages()) {
        if (!damage.laterEventsFollow) continue;
        SCOPED_TRACE(damage.what);
        SequenceBytes sequence;
        damage.write(sequence, 3);
        sequence.note(kNoteFrame);
        std::unique_ptr<PluginInstance> holder;
        const PluginInstance& plugin = playedInstance(holder, sequence.bytes(), damage.what);
        EXPECT_EQ(lv2test::onsetAfter(plugin.left, 0, 0.0f), kNoteFrame);
    }
}

// A host that announces no buffer size must still give the event port the minimum size the
// plugin's description asks for; the plugin reads no further than that.
TEST(PluginHostileEvents, WithoutAnnouncedSizeTheDescribedMinimumBoundsTheSequence) {
    LilvNode* symbol = lilv_new_string(world().world(), "events");
    const LilvPort* port = lilv_plugin_get_port_by_symbol(world().plugin(), symbol);
    lilv_node_free(symbol);
    ASSERT_NE(port, nullptr);
    LilvNodes* sizes =
        lilv_port_get_value(world().plugin(), port, world().uri(LV2_RESIZE_PORT__minimumSize));
    ASSERT_NE(sizes, nullptr);
    ASSERT_EQ(lilv_nodes_size(sizes), 1u);
    const int minimum = lilv_node_as_int(lilv_nodes_get_first(sizes));
    lilv_nodes_free(sizes);
    ASSERT_GE(minimum, 4096);

    SequenceBytes sequence;
    sequence.note(kNoteFrame);
    sequence.claimSize(0xFFFFFFF0u);
    std::vector<std::uint8_t> bytes = sequence.bytes();
    bytes.resize(std::size_t(minimum));  // zeros after the note: events of no size and no type

    PluginInstance plugin(world(), kRate);
    lv2test::setCleanSine(plugin);
    runWithin(plugin, bytes, "a sequence claiming 4 GB in a buffer of the minimum size");
    plugin.play(2048);
    EXPECT_EQ(lv2test::onsetAfter(plugin.left, 0, 0.0f), kNoteFrame);
}

}  // namespace
