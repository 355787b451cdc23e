// The MIDI service on RtMidi: the ALSA sequencer where it can be opened, else a running JACK
// server. Decoding, the bounded queues and the selection rules are the service's own.
#include "midi/midi_service.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <bitset>
#include <cstring>

#include "rt/spsc_ring.h"

namespace midi {

namespace {

constexpr const char* kClientName = "Kelo VA";

int dataByte(const unsigned char* bytes, std::size_t count, std::size_t index) {
    return index < count ? (bytes[index] & 0x7F) : 0;
}

}  // namespace

bool decodeChannelMessage(const unsigned char* bytes, std::size_t count, MidiInputEvent& out) {
    if (bytes == nullptr || count == 0) return false;
    const int status = bytes[0];
    // Data bytes without status, and every system message (exclusive, common, real time).
    if (status < 0x80 || status >= 0xF0) return false;
    const int d1 = dataByte(bytes, count, 1);
    const int d2 = dataByte(bytes, count, 2);
    MidiInputEvent event;
    event.channel = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80:
            event.note = d1;
            event.velocity = d2;
            break;
        case 0x90:
            event.noteOn = d2 != 0;
            event.note = d1;
            event.velocity = d2;
            break;
        case 0xA0:
            event.aftertouch = true;
            event.polyAftertouch = true;
            event.note = d1;
            event.pressure = d2;
            break;
        case 0xB0:
            event.controlChange = true;
            event.controller = d1;
            event.value = d2;
            break;
        case 0xC0:
            return false;  // program change
        case 0xD0:
            event.aftertouch = true;
            event.pressure = d1;
            break;
        case 0xE0:
            event.pitchBend = true;
            event.pitchBendValue = d1 + 128 * d2;
            break;
    }
    out = event;
    return true;
}

int refindByName(const std::vector<std::string>& names, const std::string& remembered) {
    const auto found = std::find(names.begin(), names.end(), remembered);
    if (found != names.end()) return static_cast<int>(found - names.begin());
    return names.empty() ? -1 : 0;
}

// Incoming messages cross from the MIDI system's thread (a real-time thread under JACK) to the UI
// thread through lock-free rings, so the input callback never allocates, locks or waits.
struct MidiService::State {
    State()
        : events(kEventRingCapacity),
          freeEntries(kSysexSlots),
          filledEntries(kSysexSlots),
          entries(new SysexEntry[kSysexSlots]) {
        for (std::uint32_t slot = 0; slot < kSysexSlots; ++slot)
            freeEntries.push(slot);
    }

    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    int selectedInput = -1;
    int selectedOutput = -1;
    bool inputEnabled = false;
    bool outputEnabled = false;
    std::unique_ptr<RtMidiIn> input;    // the client; its open port is the open input
    std::unique_ptr<RtMidiOut> output;  // the client; its open port is the open output
    // Beside each name, the port number it was listed under.
    std::vector<unsigned int> inputPorts;
    std::vector<unsigned int> outputPorts;
    std::string lastError;  // the library's latest error or warning text

    // Channel events. The ring has room for the 4096 kept events and, beyond a fill of
    // kEventAdmitLimit, for one note-off of every note that can sound, so a burst never costs a
    // note-off of a sounding note. The UI side keeps the newest 4096.
    static constexpr std::size_t kEventRingCapacity = 8192;
    static constexpr std::size_t kEventAdmitLimit = kEventRingCapacity - 16 * 128;
    rt::SpscRing<MidiInputEvent> events;
    // The notes sounding as the input side has passed them on; only the MIDI thread touches it.
    std::bitset<16 * 128> sounding;

    // System-exclusive entries live in a preallocated pool; slot numbers travel through two rings,
    // free ones to the MIDI thread and filled ones back. The UI side keeps the newest 64.
    static constexpr std::uint32_t kSysexSlots = 2 * kMaxQueuedSystemExclusive;
    struct SysexEntry {
        std::size_t size;
        unsigned char bytes[kSystemExclusiveEntryBytes];
    };
    rt::SpscRing<std::uint32_t> freeEntries;
    rt::SpscRing<std::uint32_t> filledEntries;
    std::unique_ptr<SysexEntry[]> entries;  // left uninitialised: pages are touched only when used

    // MIDI thread.
    void receive(const unsigned char* bytes, std::size_t count) noexcept {
        if (bytes == nullptr || count == 0) return;
        if (bytes[0] == 0xF0) {
            // One entry per 65536 bytes, as a driver buffer would return them; when the pool is
            // used up the rest is dropped.
            for (std::size_t start = 0; start < count; start += kSystemExclusiveEntryBytes) {
                std::uint32_t slot = 0;
                if (!freeEntries.pop(slot)) return;
                SysexEntry& entry = entries[slot];
                entry.size = std::min(count - start, kSystemExclusiveEntryBytes);
                std::memcpy(entry.bytes, bytes + start, entry.size);
                filledEntries.push(slot);
            }
            return;
        }
        MidiInputEvent event;
        if (!decodeChannelMessage(bytes, count, event)) return;
        const bool noteMessage = !event.aftertouch && !event.controlChange && !event.pitchBend;
        const std::size_t key = static_cast<std::size_t>(event.channel * 128 + event.note);
        if (noteMessage && !event.noteOn && sounding[key]) {
            events.push(event);  // always fits: the reserve beyond the admit limit
            sounding[key] = false;
            return;
        }
        if (events.size() >= kEventAdmitLimit || !events.push(event)) return;
        if (noteMessage && event.noteOn) sounding[key] = true;
    }

    // UI thread.
    bool nextEvent(MidiInputEvent& out) {
        while (events.size() > kMaxQueuedEvents) {
            // Over the bound the oldest events go, except note-offs.
            if (!events.pop(out)) return false;
            if (isNoteOff(out)) return true;
        }
        return events.pop(out);
    }

    bool nextSystemExclusive(std::vector<unsigned char>& out) {
        std::uint32_t slot = 0;
        while (filledEntries.size() > kMaxQueuedSystemExclusive) {
            if (filledEntries.pop(slot)) freeEntries.push(slot);
        }
        if (!filledEntries.pop(slot)) return false;
        const SysexEntry& entry = entries[slot];
        out.assign(entry.bytes, entry.bytes + entry.size);
        freeEntries.push(slot);
        return true;
    }

    static bool isNoteOff(const MidiInputEvent& event) {
        return !event.noteOn && !event.aftertouch && !event.controlChange && !event.pitchBend;
    }
};

namespace {

// Runs on the MIDI system's thread: hands the bytes on without allocating or locking.
void inputCallback(double, std::vector<unsigned char>* message, void* instance) noexcept {
    if (instance == nullptr || message == nullptr) return;
    static_cast<MidiService::State*>(instance)->receive(message->data(), message->size());
}

void recordError(RtMidiError::Type, const std::string& text, void* instance) {
    if (instance != nullptr) static_cast<MidiService::State*>(instance)->lastError = text;
}

// One side (input or output) of the service: its client, the port numbers of its list, its
// selection and whether its port is open.
template <typename Client>
void closePort(Client* client, bool& enabled) {
    enabled = false;
    if (client != nullptr && client->isPortOpen()) client->closePort();
}

template <typename Client>
bool openPort(Client* client, const std::vector<unsigned int>& ports, int selected,
              const char* portName, bool& enabled) {
    enabled = false;
    if (client == nullptr || selected < 0 || selected >= static_cast<int>(ports.size())) {
        return false;
    }
    try {
        client->openPort(ports[selected], portName);
    } catch (const RtMidiError&) {
    }
    enabled = client->isPortOpen();
    return enabled;
}

void closeInput(MidiService::State& s) {
    closePort(s.input.get(), s.inputEnabled);
}

bool openInput(MidiService::State& s) {
    return openPort(s.input.get(), s.inputPorts, s.selectedInput, "Kelo VA Input", s.inputEnabled);
}

void closeOutput(MidiService::State& s) {
    closePort(s.output.get(), s.outputEnabled);
}

bool openOutput(MidiService::State& s) {
    return openPort(s.output.get(), s.outputPorts, s.selectedOutput, "Kelo VA Output",
                    s.outputEnabled);
}

void send(MidiService::State& s, std::vector<unsigned char> message) {
    if (!s.output || !s.output->isPortOpen()) return;
    try {
        s.output->sendMessage(&message);
    } catch (const RtMidiError&) {
    }
}

// Creates the input and output clients on one system. The JACK clients connect lazily and only
// warn when no server runs, so a port count is asked for to find out; the output client is made
// only once the input client has connected (each failed JACK connection leaks a buffer in the
// library).
bool openClients(MidiService::State& s, RtMidi::Api api) {
    s.lastError.clear();
    try {
        auto input = std::make_unique<RtMidiIn>(api, kClientName);
        input->setErrorCallback(&recordError, &s);
        input->getPortCount();
        if (!s.lastError.empty()) return false;
        auto output = std::make_unique<RtMidiOut>(api, kClientName);
        output->setErrorCallback(&recordError, &s);
        output->getPortCount();
        if (!s.lastError.empty()) return false;
        input->ignoreTypes(false, true, true);  // system exclusive yes; clock and sensing no
        input->setCallback(&inputCallback, &s);
        s.input = std::move(input);
        s.output = std::move(output);
        return true;
    } catch (const RtMidiError& error) {
        s.lastError = error.getMessage();
        return false;
    }
}

}  // namespace

MidiService::MidiService() : state(std::make_unique<State>()) {}

MidiService::~MidiService() {
    closeInput(*state);
    closeOutput(*state);
    // The clients go before the rings their callback writes into.
    state->input.reset();
    state->output.reset();
}

bool MidiService::initialize(std::string& error) {
    error.clear();
    State& s = *state;
    if (!s.input || !s.output) {
        if (!openClients(s, RtMidi::LINUX_ALSA)) {
            const std::string alsaError = s.lastError;
            if (!openClients(s, RtMidi::UNIX_JACK)) {
                error = "MIDI: " + alsaError + " / " + s.lastError;
                return false;
            }
        }
    }
    refreshDevices();
    return true;
}

void MidiService::refreshDevices() {
    State& s = *state;
    auto relist = [](auto* client, std::vector<std::string>& names,
                     std::vector<unsigned int>& ports, int& selected) {
        const std::string remembered =
            selected >= 0 && selected < static_cast<int>(names.size()) ? names[selected] : "";
        names.clear();
        ports.clear();
        if (client != nullptr) {
            try {
                const unsigned int count = client->getPortCount();
                for (unsigned int port = 0; port < count; ++port) {
                    const std::string name = client->getPortName(port);
                    if (name.empty()) continue;  // the device could not be asked its name
                    names.push_back(name);
                    ports.push_back(port);
                }
            } catch (const RtMidiError&) {
            }
        }
        selected = refindByName(names, remembered);
    };
    relist(s.input.get(), s.inputNames, s.inputPorts, s.selectedInput);
    relist(s.output.get(), s.outputNames, s.outputPorts, s.selectedOutput);
}

bool MidiService::available() const {
    return true;
}

const char* MidiService::systemName() const {
    if (!state->input) return "none";
    switch (state->input->getCurrentApi()) {
        case RtMidi::LINUX_ALSA:
            return "ALSA sequencer";
        case RtMidi::UNIX_JACK:
            return "JACK";
        default:
            return "none";
    }
}

const std::vector<std::string>& MidiService::inputNames() const {
    return state->inputNames;
}
const std::vector<std::string>& MidiService::outputNames() const {
    return state->outputNames;
}
int MidiService::selectedInput() const {
    return state->selectedInput;
}
int MidiService::selectedOutput() const {
    return state->selectedOutput;
}
bool MidiService::inputEnabled() const {
    return state->inputEnabled;
}
bool MidiService::outputEnabled() const {
    return state->outputEnabled;
}

bool MidiService::selectInput(int index) {
    State& s = *state;
    if (index < 0 || index >= static_cast<int>(s.inputNames.size())) return false;
    if (!s.inputEnabled) {
        s.selectedInput = index;
        return true;
    }
    closeInput(s);
    s.selectedInput = index;
    return openInput(s);
}

bool MidiService::selectOutput(int index) {
    State& s = *state;
    if (index < 0 || index >= static_cast<int>(s.outputNames.size())) return false;
    if (!s.outputEnabled) {
        s.selectedOutput = index;
        return true;
    }
    closeOutput(s);
    s.selectedOutput = index;
    return openOutput(s);
}

bool MidiService::setInputEnabled(bool enable) {
    State& s = *state;
    closeInput(s);
    if (!enable) return true;
    return openInput(s);
}

void MidiService::setOutputEnabled(bool enable) {
    State& s = *state;
    closeOutput(s);
    if (enable) openOutput(s);
}

bool MidiService::pollInput(MidiInputEvent& out) {
    return state->nextEvent(out);
}

bool MidiService::pollSystemExclusive(std::vector<unsigned char>& out) {
    return state->nextSystemExclusive(out);
}

void MidiService::receiveMessage(const unsigned char* bytes, std::size_t count) noexcept {
    state->receive(bytes, count);
}

namespace {

std::vector<unsigned char> channelMessage(int kind, int channel, int first, int second) {
    return {static_cast<unsigned char>(kind | (channel & 0x0F)),
            static_cast<unsigned char>(first & 0x7F), static_cast<unsigned char>(second & 0x7F)};
}

}  // namespace

void MidiService::sendNoteOn(int channel, int note, int velocity) {
    send(*state, channelMessage(0x90, channel, note, velocity));
}

void MidiService::sendNoteOff(int channel, int note, int velocity) {
    send(*state, channelMessage(0x80, channel, note, velocity));
}

void MidiService::sendControlChange(int channel, int controller, int value) {
    send(*state, channelMessage(0xB0, channel, controller, value));
}

void MidiService::sendProgramChange(int channel, int program) {
    send(*state, {static_cast<unsigned char>(0xC0 | (channel & 0x0F)),
                  static_cast<unsigned char>(program & 0x7F)});
}

// The library hands the whole message to the system before it returns, so there is nothing to
// wait for afterwards.
void MidiService::sendSystemExclusive(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return;
    send(*state, bytes);
}

void MidiService::allNotesOff() {
    for (int channel = 0; channel < 16; ++channel)
        sendControlChange(channel, 123, 0);
}

}  // namespace midi
