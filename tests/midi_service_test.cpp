// The MIDI service's own logic: decoding every kind of channel message, ignoring the rest, the
// queue bounds, and re-finding a selection by name.
#include <gtest/gtest.h>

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

}  // namespace
