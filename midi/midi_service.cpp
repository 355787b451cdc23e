// The service composed: the MIDI system's clients, the input side's device list, the output, and
// one set of input rings for each source (the own port and the connected device), taken in
// arrival order.
#include "midi/midi_service.h"

#include "midi/arrival_order.h"
#include "midi/device_port.h"
#include "midi/input_rings.h"
#include "midi/midi_output.h"
#include "midi/midi_system.h"

namespace midi {

namespace {

constexpr const char* kDevicePortName = "Kelo VA Input";

}  // namespace

struct MidiService::State {
    // Declared first: the clients whose callbacks write into the rings go before them.
    InputRings ownPortRings;
    InputRings deviceRings;
    MidiSystem system;
    // Borrows the device client that system owns, so it is declared after system and destroyed
    // before it.
    DevicePort input{kDevicePortName};
    MidiOutput output;

    // One merging state for each polling thread: pollInput uses the first and pollClock the
    // second, so the two threads share none.
    OlderOfTwo<StampedEvent> eventsAhead;     // UI thread
    OlderOfTwo<MidiClockMessage> clockAhead;  // audio thread

    // Source 0 is the own port and any other number the device; both polling lambdas rely on this
    // numbering.
    InputRings& rings(int source) { return source == 0 ? ownPortRings : deviceRings; }
};

MidiService::MidiService() : state(std::make_unique<State>()) {}

MidiService::~MidiService() {
    release();
}

// The input side drops its borrowed pointer before the system destroys the client behind it. The
// rings are left alone, so messages received earlier can still be polled.
void MidiService::release() {
    state->input.close();
    state->input.attach(nullptr);
    state->output.release();
    state->system.release();
}

bool MidiService::initialize(std::string& error) {
    error.clear();
    State& s = *state;
    // Opening makes the input clients and the output client together, so if either side is missing
    // the whole system is opened again. When both are there, a repeated call only refreshes the
    // lists.
    if (!s.system.isOpen() || !s.output.attached()) {
        if (!s.system.open(s.ownPortRings, s.deviceRings, s.output, error)) return false;
        // Must come after open, which creates the client, and before refreshDevices, which would
        // otherwise list no inputs.
        s.input.attach(s.system.deviceClient());
    }
    refreshDevices();
    return true;
}

void MidiService::refreshDevices() {
    state->input.relist();
    state->output.relist();
}

std::vector<std::string> MidiService::currentInputNames() {
    return DevicePort::listNames(state->system.deviceClient());
}

bool MidiService::ownPortOpen() const {
    return state->system.isOpen();
}

// A constant: whether a MIDI system has actually opened is told by ownPortOpen.
bool MidiService::available() const {
    return true;
}

const char* MidiService::systemName() const {
    return state->system.name();
}

const std::vector<std::string>& MidiService::inputNames() const {
    return state->input.names();
}
const std::vector<std::string>& MidiService::outputNames() const {
    return state->output.names();
}
int MidiService::selectedInput() const {
    return state->input.selected();
}
int MidiService::selectedOutput() const {
    return state->output.selected();
}
bool MidiService::inputEnabled() const {
    return state->input.enabled();
}
bool MidiService::outputEnabled() const {
    return state->output.enabled();
}

bool MidiService::selectInput(int index) {
    return state->input.select(index);
}

// Waits for the output's mutex, so a send in progress on another thread delays it; selectInput
// takes no lock.
bool MidiService::selectOutput(int index) {
    return state->output.select(index);
}

bool MidiService::setInputEnabled(bool enable) {
    return state->input.setEnabled(enable);
}

// Unlike setInputEnabled this gives no result; outputEnabled tells afterwards whether the port
// opened.
void MidiService::setOutputEnabled(bool enable) {
    state->output.setEnabled(enable);
}

bool MidiService::pollInput(MidiInputEvent& out) {
    State& s = *state;
    StampedEvent taken;
    // The sources are compared by arrival stamp: with an own-port event at 5 ms and a device event
    // at 3 ms, the device's comes out first. The stamp is then dropped, and out is untouched when
    // nothing waits.
    const bool got = s.eventsAhead.take(
        [&](int source, StampedEvent& item) { return s.rings(source).nextEvent(item); },
        [](const StampedEvent& item) { return item.nanoseconds; }, taken);
    if (got) out = taken.event;
    return got;
}

// Takes no lock. It reads the clock rings and clockAhead, which allow a single reading thread.
bool MidiService::pollClock(MidiClockMessage& out) noexcept {
    State& s = *state;
    return s.clockAhead.take(
        [&](int source, MidiClockMessage& item) { return s.rings(source).nextClock(item); },
        [](const MidiClockMessage& item) { return item.nanoseconds; }, out);
}

// Entries carry no arrival time, so they are not merged by age: the own port's are taken only when
// the device has none waiting.
bool MidiService::pollSystemExclusive(std::vector<unsigned char>& out) {
    return state->deviceRings.nextSystemExclusive(out) ||
           state->ownPortRings.nextSystemExclusive(out);
}

// Without the MIDI system's spacing (a negative one), arrival is the time of the call.
void MidiService::receiveMessage(const unsigned char* bytes, std::size_t count) noexcept {
    receiveMessage(bytes, count, false, -1.0, steadyNanoseconds());
}

void MidiService::receiveOnOwnPort(const unsigned char* bytes, std::size_t count) noexcept {
    receiveMessage(bytes, count, true, -1.0, steadyNanoseconds());
}

void MidiService::receiveMessage(const unsigned char* bytes, std::size_t count, bool ownPort,
                                 double secondsSincePrevious, std::int64_t nanoseconds) noexcept {
    // Each ring accepts one writing thread, so calls for the same source must not overlap, while
    // the two sources may run at once.
    InputRings& rings = ownPort ? state->ownPortRings : state->deviceRings;
    rings.receive(bytes, count, secondsSincePrevious, nanoseconds);
}

// Channels count from 0 to 15. A velocity of 0 goes out as it is, and MIDI receivers read that as
// a note-off.
void MidiService::sendNoteOn(int channel, int note, int velocity) {
    state->output.sendChannelMessage(0x90, channel, note, velocity);
}

void MidiService::sendNoteOff(int channel, int note, int velocity) {
    state->output.sendChannelMessage(0x80, channel, note, velocity);
}

void MidiService::sendControlChange(int channel, int controller, int value) {
    state->output.sendChannelMessage(0xB0, channel, controller, value);
}

// Goes its own way because a program change has one data byte, while sendChannelMessage always
// sends two.
void MidiService::sendProgramChange(int channel, int program) {
    state->output.sendProgramChange(channel, program);
}

// The library hands the whole message to the system before it returns, so there is nothing to
// wait for afterwards.
void MidiService::sendSystemExclusive(const std::vector<unsigned char>& bytes) {
    // The bytes go out unchanged, so the caller supplies the opening 0xF0 and closing 0xF7.
    if (bytes.empty()) return;
    state->output.send(bytes);
}

void MidiService::sendRealTime(unsigned char status) {
    // Only 0xF8 to 0xFF are complete as a single byte; a lower status would leave the receiver
    // waiting for data or cut into another message.
    if (status < 0xF8) return;
    state->output.send({status});
}

void MidiService::allNotesOff() {
    // Controller 123 acts on one channel, so it is sent to all sixteen. Each send locks
    // separately, and a clock byte from another thread may fall between them.
    for (int channel = 0; channel < 16; ++channel)
        sendControlChange(channel, 123, 0);
}

}  // namespace midi
