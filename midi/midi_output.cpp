// Opening, choosing and sending to the MIDI output under its mutex.
#include "midi/midi_output.h"

#include <rtmidi/RtMidi.h>

namespace midi {

namespace {

constexpr const char* kOutputPortName = "Kelo VA Output";

}  // namespace

MidiOutput::MidiOutput() : port(kOutputPortName) {}

MidiOutput::~MidiOutput() {
    release();
}

void MidiOutput::attach(std::unique_ptr<RtMidiOut> newClient) {
    const std::lock_guard<std::mutex> lock(mutex);
    client = std::move(newClient);
    // The port only borrows the client. Assigning above destroys any earlier client, so both steps
    // share one lock and no other thread meets the old pointer in between.
    port.attach(client.get());
}

bool MidiOutput::attached() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return client != nullptr;
}

void MidiOutput::release() {
    const std::lock_guard<std::mutex> lock(mutex);
    // The port closes and forgets its pointer before the client it points to is destroyed.
    port.close();
    port.attach(nullptr);
    client.reset();
}

void MidiOutput::relist() {
    const std::lock_guard<std::mutex> lock(mutex);
    port.relist();
}

bool MidiOutput::select(int index) {
    const std::lock_guard<std::mutex> lock(mutex);
    return port.select(index);
}

void MidiOutput::setEnabled(bool enable) {
    const std::lock_guard<std::mutex> lock(mutex);
    port.setEnabled(enable);
}

void MidiOutput::send(const std::vector<unsigned char>& message) {
    const std::lock_guard<std::mutex> lock(mutex);
    // Tested under the same lock as the send, so release cannot destroy the client between the
    // two.
    if (!client || !client->isPortOpen()) return;
    try {
        client->sendMessage(&message);
    } catch (const RtMidiError&) {
    }
}

// Status and channel share one byte: 0x90 on channel 2 gives 0x92. Out-of-range values wrap, so
// channel 16 becomes 0. The lock is taken in send; the mutex is not recursive.
void MidiOutput::sendChannelMessage(int kind, int channel, int first, int second) {
    send({static_cast<unsigned char>(kind | (channel & 0x0F)),
          static_cast<unsigned char>(first & 0x7F), static_cast<unsigned char>(second & 0x7F)});
}

void MidiOutput::sendProgramChange(int channel, int program) {
    send({static_cast<unsigned char>(0xC0 | (channel & 0x0F)),
          static_cast<unsigned char>(program & 0x7F)});
}

}  // namespace midi
