// The MIDI service's own logic: decoding every kind of channel message, ignoring the rest, the
// queue bounds, and re-finding a selection by name; clock and transport messages with their
// arrival times; the two sources (the own port and the device) side by side, also on threads of
// their own; and which port is hardware, through or the program's own, from the names the ALSA
// sequencer, JACK and its bridges give.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "midi/midi_service.h"

namespace {

using midi::MidiInputEvent;

MidiInputEvent decode(std::vector<unsigned char> bytes, bool expectEvent = true) {
    MidiInputEvent event;
    EXPECT_EQ(midi::decodeChannelMessage(bytes.data(), bytes.size(), event), expectEvent);
    return event;
}

TEST(MidiDecoder, EveryChannelMessageKind) {
    auto on = decode({0x93, 64, 100});
    EXPECT_TRUE(on.noteOn);
    EXPECT_EQ(on.channel, 3);
    EXPECT_EQ(on.note, 64);
    EXPECT_EQ(on.velocity, 100);

    auto off = decode({0x80, 64, 30});
    EXPECT_FALSE(off.noteOn);
    EXPECT_EQ(off.velocity, 30);
    EXPECT_FALSE(off.aftertouch || off.controlChange || off.pitchBend);

    // A note-on at velocity 0 is the same record as a note-off at velocity 0.
    auto silentOn = decode({0x90, 64, 0});
    auto silentOff = decode({0x80, 64, 0});
    EXPECT_FALSE(silentOn.noteOn);
    EXPECT_EQ(silentOn.note, silentOff.note);
    EXPECT_EQ(silentOn.velocity, 0);

    auto poly = decode({0xA5, 60, 77});
    EXPECT_TRUE(poly.aftertouch && poly.polyAftertouch);
    EXPECT_EQ(poly.note, 60);
    EXPECT_EQ(poly.pressure, 77);

    auto control = decode({0xBF, 74, 127});
    EXPECT_TRUE(control.controlChange);
    EXPECT_EQ(control.channel, 15);
    EXPECT_EQ(control.controller, 74);
    EXPECT_EQ(control.value, 127);

    auto channelPressure = decode({0xD0, 90});
    EXPECT_TRUE(channelPressure.aftertouch);
    EXPECT_FALSE(channelPressure.polyAftertouch);
    EXPECT_EQ(channelPressure.pressure, 90);
    EXPECT_EQ(channelPressure.note, 0);

    EXPECT_EQ(decode({0xE0, 0x00, 0x40}).pitchBendValue, 8192);
    EXPECT_EQ(decode({0xE0, 0x7F, 0x7F}).pitchBendValue, 16383);
    EXPECT_EQ(decode({0xE0, 0x00, 0x00}).pitchBendValue, 0);
    EXPECT_TRUE(decode({0xE1, 1, 2}).pitchBend);
}

TEST(MidiDecoder, IgnoresWhatIsNoEventAndToleratesShortMessages) {
    decode({0xC0, 5}, false);           // program change
    decode({0xF8}, false);              // clock
    decode({0xFE}, false);              // active sensing
    decode({0xF0, 1, 2, 0xF7}, false);  // system exclusive
    decode({0x40, 0x40}, false);        // data without status
    decode({}, false);
    MidiInputEvent event;
    EXPECT_FALSE(midi::decodeChannelMessage(nullptr, 3, event));
    // Missing data bytes count as 0; stray high bits are masked away.
    const auto truncated = decode({0x90, 0xC5});
    EXPECT_EQ(truncated.note, 0x45);
    EXPECT_FALSE(truncated.noteOn);
    EXPECT_EQ(decode({0xB0}).controller, 0);
}

TEST(MidiService, TheEventQueueKeepsTheNewest4096) {
    midi::MidiService service;
    for (int i = 0; i < 5000; ++i) {
        const unsigned char message[] = {0xB0, static_cast<unsigned char>(i % 128),
                                         static_cast<unsigned char>((i / 128) % 128)};
        service.receiveMessage(message, sizeof message);
    }
    const unsigned char ignored[] = {0xC0, 1};
    service.receiveMessage(ignored, sizeof ignored);
    MidiInputEvent event;
    int count = 0;
    int first = -1;
    while (service.pollInput(event)) {
        if (count == 0) first = event.controller + 128 * event.value;
        ++count;
    }
    EXPECT_EQ(count, 4096);
    EXPECT_EQ(first, 904);  // the first 904 were dropped
    EXPECT_FALSE(service.pollInput(event));
}

// A flood of messages after notes started: the burst beyond what the rings hold is lost, but the
// note-offs of the sounding notes all arrive, after their note-ons.
TEST(MidiService, AFloodNeverCostsTheNoteOffOfASoundingNote) {
    midi::MidiService service;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            const unsigned char on[] = {static_cast<unsigned char>(0x90 | channel),
                                        static_cast<unsigned char>(note), 100};
            service.receiveMessage(on, sizeof on);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const unsigned char control[] = {0xB0, 74, static_cast<unsigned char>(i % 128)};
        service.receiveMessage(control, sizeof control);
    }
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            // Half as note-offs, half as note-ons at velocity 0.
            const unsigned char off[] = {
                static_cast<unsigned char>((note % 2 ? 0x80 : 0x90) | channel),
                static_cast<unsigned char>(note), 0};
            service.receiveMessage(off, sizeof off);
        }
    }
    int sounding[16][128] = {};
    int events = 0;
    MidiInputEvent event;
    while (service.pollInput(event)) {
        ++events;
        if (event.controlChange) continue;
        sounding[event.channel][event.note] += event.noteOn ? 1 : -1;
    }
    EXPECT_LE(events, 4096 + 16 * 128);
    int stuck = 0;
    for (const auto& channel : sounding) {
        for (int count : channel)
            stuck += count > 0;
    }
    EXPECT_EQ(stuck, 0);
}

// After a flood fills the ring, channel-mode messages (all notes off, all sound off) still
// arrive, and a flood of them never takes the room of the sounding notes' note-offs.
TEST(MidiService, AFloodNeverCostsAChannelModeMessage) {
    struct Case {
        const char* name;
        bool notesSounding;               // every note of every channel started before the flood
        unsigned char floodController;    // the flood: control changes on channel 0, value 1
        bool modeMessagesAfterwardsKept;  // all notes off on each channel, all sound off on 9
    };
    const Case cases[] = {
        {"controllers, nothing sounding", false, 74, true},
        {"controllers, every note sounding", true, 74, true},
        {"all notes off itself, every note sounding", true, 123, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midi::MidiService service;
        auto send = [&](unsigned char status, unsigned char first, unsigned char second) {
            const unsigned char message[] = {status, first, second};
            service.receiveMessage(message, sizeof message);
        };
        for (int channel = 0; c.notesSounding && channel < 16; ++channel) {
            for (int note = 0; note < 128; ++note)
                send(static_cast<unsigned char>(0x90 | channel), static_cast<unsigned char>(note),
                     100);
        }
        for (int i = 0; i < 20000; ++i)
            send(0xB0, c.floodController, 1);
        for (int channel = 0; channel < 16; ++channel)
            send(static_cast<unsigned char>(0xB0 | channel), 123, 0);
        send(0xB9, 120, 0);
        for (int channel = 0; c.notesSounding && channel < 16; ++channel) {
            for (int note = 0; note < 128; ++note)
                send(static_cast<unsigned char>(0x80 | channel), static_cast<unsigned char>(note),
                     0);
        }

        int allNotesOff[16] = {};
        int allSoundOff = 0;
        int noteOffs = 0;
        MidiInputEvent event;
        while (service.pollInput(event)) {
            if (event.controlChange && event.value == 0) {
                if (event.controller == 123) ++allNotesOff[event.channel];
                if (event.controller == 120 && event.channel == 9) ++allSoundOff;
            }
            if (!event.noteOn && !event.controlChange && !event.aftertouch && !event.pitchBend)
                ++noteOffs;
        }
        for (int channel = 0; channel < 16; ++channel)
            EXPECT_EQ(allNotesOff[channel], c.modeMessagesAfterwardsKept ? 1 : 0) << channel;
        EXPECT_EQ(allSoundOff, c.modeMessagesAfterwardsKept ? 1 : 0);
        EXPECT_EQ(noteOffs, c.notesSounding ? 16 * 128 : 0);
    }
}

TEST(MidiService, SystemExclusiveIsKeptInBoundedEntries) {
    midi::MidiService service;
    std::vector<unsigned char> big(150000, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    service.receiveMessage(big.data(), big.size());
    std::vector<unsigned char> entry = {9, 9};
    ASSERT_TRUE(service.pollSystemExclusive(entry));
    EXPECT_EQ(entry.size(), 65536u);
    EXPECT_EQ(entry.front(), 0xF0);
    ASSERT_TRUE(service.pollSystemExclusive(entry));
    EXPECT_EQ(entry.size(), 65536u);
    ASSERT_TRUE(service.pollSystemExclusive(entry));
    EXPECT_EQ(entry.size(), 150000u - 2 * 65536u);
    EXPECT_EQ(entry.back(), 0xF7);
    EXPECT_FALSE(service.pollSystemExclusive(entry));
    EXPECT_EQ(entry.back(), 0xF7);  // left alone when there is nothing

    for (int i = 0; i < 100; ++i) {
        const unsigned char message[] = {0xF0, static_cast<unsigned char>(i), 0xF7};
        service.receiveMessage(message, sizeof message);
    }
    int count = 0;
    while (service.pollSystemExclusive(entry)) {
        if (count == 0) {
            EXPECT_EQ(entry[1], 36);
        }
        ++count;
    }
    EXPECT_EQ(count, 64);
}

TEST(MidiService, SelectionIsReFoundByName) {
    const std::vector<std::string> names = {"Through", "Keys", "Pads"};
    EXPECT_EQ(midi::refindByName(names, "Pads"), 2);
    EXPECT_EQ(midi::refindByName(names, "Gone"), 0);
    EXPECT_EQ(midi::refindByName(names, ""), 0);
    EXPECT_EQ(midi::refindByName({}, "Keys"), -1);
    EXPECT_EQ(midi::refindByName({"Keys", "Keys"}, "Keys"), 0);
}

TEST(MidiService, WithoutDevicesNothingIsSelectedOrSent) {
    midi::MidiService service;
    EXPECT_TRUE(service.available());
    EXPECT_EQ(service.selectedInput(), -1);
    EXPECT_FALSE(service.selectInput(0));
    EXPECT_FALSE(service.setInputEnabled(true));
    EXPECT_FALSE(service.inputEnabled());
    EXPECT_TRUE(service.setInputEnabled(false));
    service.setOutputEnabled(true);
    EXPECT_FALSE(service.outputEnabled());
    service.sendNoteOn(17, 200, 300);  // no output open: nothing happens
    service.allNotesOff();
    service.sendSystemExclusive({0xF0, 0xF7});
}

TEST(MidiPorts, KindsFromTheNamesOfEachSystem) {
    using midi::PortKind;
    struct Case {
        const char* name;
        PortKind kind;
        bool own;
    };
    const Case cases[] = {
        // The ALSA sequencer: "client:port client-number:port-number".
        {"Midi Through:Midi Through Port-0 14:0", PortKind::Through, false},
        {"System:Announce 0:1", PortKind::Through, false},
        {"Arturia KeyStep 32:Arturia KeyStep 32 MIDI 1 20:0", PortKind::Hardware, false},
        {"Launchkey Mini MK3:Launchkey Mini MK3 MIDI 2 24:1", PortKind::Hardware, false},
        {"VMPK Output:out 128:0", PortKind::Software, false},
        {"Kelo VA:Kelo VA Output 131:0", PortKind::Software, true},
        // JACK, its ALSA bridge, and PipeWire's.
        {"system:midi_capture_1", PortKind::Hardware, false},
        {"a2j:Midi Through [14] (capture): Midi Through Port-0", PortKind::Through, false},
        {"a2j:Arturia KeyStep 32 [20] (capture): Arturia KeyStep 32 MIDI 1", PortKind::Hardware,
         false},
        {"a2j:VMPK Output [130] (capture): out", PortKind::Software, false},
        {"a2j:Broken [x] (capture): out", PortKind::Software, false},
        {"Midi-Bridge:Arturia KeyStep 32 2:(capture_0) Arturia KeyStep 32 MIDI 1",
         PortKind::Hardware, false},
        {"Midi-Bridge:Midi Through:(capture_0) Midi Through Port-0", PortKind::Through, false},
        {"kelo-test-sender:keys", PortKind::Software, false},
        {"Kelo VA:MIDI In", PortKind::Software, true},
        {"Kelo VA-01:Kelo VA Input", PortKind::Software, true},
        {"Kelo VA-12:Kelo VA Output", PortKind::Software, true},
        {"Kelo VAX:out", PortKind::Software, false},
        {"Kelo VA-:out", PortKind::Software, false},
        {"Kelo VA-1x:out", PortKind::Software, false},
        {"", PortKind::Software, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(midi::classifyPort(c.name), c.kind) << c.name;
        EXPECT_EQ(midi::isOwnPort(c.name), c.own) << c.name;
    }
}

TEST(MidiPorts, TheFirstHardwareInputIsPreferred) {
    const std::vector<std::string> alsa = {"Midi Through:Midi Through Port-0 14:0",
                                           "Kelo VA:Kelo VA Output 131:0", "VMPK Output:out 128:0",
                                           "Arturia KeyStep 32:Arturia KeyStep 32 MIDI 1 20:0",
                                           "Launchkey Mini MK3:Launchkey Mini MK3 MIDI 1 24:0"};
    EXPECT_EQ(midi::preferredInput(alsa), 3);
    const std::vector<std::string> jack = {"kelo-test-sender:keys",
                                           "a2j:Midi Through [14] (capture): Midi Through Port-0",
                                           "Kelo VA-02:Kelo VA Output", "system:midi_capture_1"};
    EXPECT_EQ(midi::preferredInput(jack), 3);
    // Only a through port and programs: nothing is connected by itself.
    EXPECT_EQ(midi::preferredInput({"Midi Through:Midi Through Port-0 14:0",
                                    "VMPK Output:out 128:0", "kelo-test-sender:keys"}),
              -1);
    EXPECT_EQ(midi::preferredInput({}), -1);
}

TEST(MidiClock, TransportMessagesAreDecodedAndNothingElse) {
    using Kind = midi::MidiClockMessage::Kind;
    const std::pair<std::vector<unsigned char>, Kind> kinds[] = {
        {{0xF8}, Kind::Tick},
        {{0xFA}, Kind::Start},
        {{0xFB}, Kind::Continue},
        {{0xFC}, Kind::Stop},
        {{0xF2, 5, 1}, Kind::SongPosition}};
    for (const auto& [bytes, kind] : kinds) {
        midi::MidiClockMessage message;
        ASSERT_TRUE(midi::decodeClockMessage(bytes.data(), bytes.size(), message)) << int(bytes[0]);
        EXPECT_EQ(message.kind, kind);
    }
    midi::MidiClockMessage position;
    const unsigned char spp[] = {0xF2, 0x05, 0x01};
    ASSERT_TRUE(midi::decodeClockMessage(spp, 3, position));
    EXPECT_EQ(position.songPosition, 5 + 128);
    const unsigned char truncated[] = {0xF2, 0x85};
    ASSERT_TRUE(midi::decodeClockMessage(truncated, 2, position));
    EXPECT_EQ(position.songPosition, 5);
    for (const std::vector<unsigned char>& other : std::vector<std::vector<unsigned char>>{
             {0xF1, 0x10}, {0xF9}, {0xFE}, {0xFF}, {0x90, 1, 2}}) {
        EXPECT_FALSE(midi::decodeClockMessage(other.data(), other.size(), position));
    }
    EXPECT_FALSE(midi::decodeClockMessage(nullptr, 1, position));
}

// Clock messages skip the event queue; time code, sensing and reset go nowhere. Arrival times
// follow the MIDI system's own spacing where it is earlier than the callback, never later than
// the callback, and never more than 100 ms before it.
TEST(MidiClock, MessagesArriveWithTheirTimes) {
    midi::MidiService service;
    const unsigned char tick[] = {0xF8};
    const unsigned char start[] = {0xFA};
    const unsigned char other[][2] = {{0xF1, 0x20}, {0xFE, 0}, {0xFF, 0}};
    const std::int64_t ms = 1'000'000;
    service.receiveMessage(start, 1, true, 0.0, 1000 * ms);
    service.receiveMessage(tick, 1, true, 0.0166, 1020 * ms);  // the callback came late
    for (const auto& bytes : other)
        service.receiveMessage(bytes, 1, true, 0.0, 1025 * ms);
    service.receiveMessage(tick, 1, true, 0.0166, 1030 * ms);  // spacing beyond the callback
    service.receiveMessage(tick, 1, true, 0.0, 1300 * ms);     // a stamp far behind
    const std::int64_t expected[] = {1000 * ms, 1016600000, 1030 * ms, 1200 * ms};
    midi::MidiClockMessage message;
    for (std::int64_t at : expected) {
        ASSERT_TRUE(service.pollClock(message));
        EXPECT_EQ(message.nanoseconds, at);
    }
    EXPECT_FALSE(service.pollClock(message));
    midi::MidiInputEvent event;
    EXPECT_FALSE(service.pollInput(event));
}

// The own port and the device each have rings; what they send is taken oldest first.
TEST(MidiService, TheTwoSourcesAreTakenInArrivalOrder) {
    midi::MidiService service;
    const std::int64_t ms = 1'000'000;
    // Each source's times as the MIDI system gives them: the time since its previous message.
    std::int64_t previous[2] = {-1, -1};
    auto receive = [&](bool own, std::vector<unsigned char> bytes, std::int64_t at) {
        std::int64_t& last = previous[own ? 0 : 1];
        const double delta = last < 0 ? 0.0 : double(at - last) * 1e-9;
        last = at;
        service.receiveMessage(bytes.data(), bytes.size(), own, delta, at + 2 * ms);
    };
    receive(true, {0x90, 1, 100}, 10 * ms);
    receive(false, {0x90, 2, 100}, 20 * ms);
    receive(true, {0x90, 3, 100}, 30 * ms);
    receive(true, {0xF8}, 35 * ms);
    receive(false, {0x90, 4, 100}, 40 * ms);
    receive(false, {0xF8}, 45 * ms);
    receive(false, {0x90, 5, 100}, 50 * ms);
    MidiInputEvent event;
    for (int key = 1; key <= 5; ++key) {
        ASSERT_TRUE(service.pollInput(event));
        EXPECT_EQ(event.note, key);
    }
    EXPECT_FALSE(service.pollInput(event));
    midi::MidiClockMessage message;
    // Each source's times count from its first callback, which came 2 ms after its message.
    ASSERT_TRUE(service.pollClock(message));
    EXPECT_EQ(message.nanoseconds, 37 * ms);
    ASSERT_TRUE(service.pollClock(message));
    EXPECT_EQ(message.nanoseconds, 47 * ms);
    EXPECT_FALSE(service.pollClock(message));
}

// Under ThreadSanitizer: two producers (the own port's and the device's callback threads), the UI
// thread taking events and the audio thread taking clock, all at once; nothing is lost or
// reordered within a source.
TEST(MidiService, TwoSourcesOnThreadsOfTheirOwn) {
    midi::MidiService service;
    constexpr int kNotes = 2000;  // note-on and note-off each: within the 4096 kept per source
    constexpr int kTicks = 1000;
    std::atomic<int> producersDone{0};
    auto produce = [&](bool own) {
        for (int i = 0; i < kNotes; ++i) {
            const unsigned char channel = own ? 1 : 2;
            const unsigned char on[] = {static_cast<unsigned char>(0x90 | channel),
                                        static_cast<unsigned char>(i % 128), 100};
            const unsigned char off[] = {static_cast<unsigned char>(0x80 | channel),
                                         static_cast<unsigned char>(i % 128), 0};
            service.receiveMessage(on, 3, own, 0.0, midi::steadyNanoseconds());
            service.receiveMessage(off, 3, own, 0.0, midi::steadyNanoseconds());
            if (i < kTicks) {
                const unsigned char tick[] = {0xF8};
                service.receiveMessage(tick, 1, own, 0.0, midi::steadyNanoseconds());
            }
        }
        ++producersDone;
    };
    int ticks = 0;
    std::thread audio([&] {
        midi::MidiClockMessage message;
        while (true) {
            const bool finished = producersDone.load() == 2;
            if (service.pollClock(message)) {
                ++ticks;
            } else if (finished) {
                break;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::thread ownPort(produce, true);
    std::thread device(produce, false);
    int events[3] = {};
    bool ordered = true;
    MidiInputEvent event;
    while (true) {
        const bool finished = producersDone.load() == 2;
        if (!service.pollInput(event)) {
            if (finished) break;
            std::this_thread::yield();
            continue;
        }
        const int index = events[event.channel];
        ordered = ordered && event.noteOn == (index % 2 == 0) && event.note == (index / 2) % 128;
        ++events[event.channel];
    }
    ownPort.join();
    device.join();
    audio.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(events[1], 2 * kNotes);
    EXPECT_EQ(events[2], 2 * kNotes);
    EXPECT_EQ(ticks, 2 * kTicks);
}

}  // namespace
