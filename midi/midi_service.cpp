// The MIDI service on RtMidi: the ALSA sequencer where it can be opened, else a running JACK
// server. Two input clients: one holds the program's own port, the other connects the chosen
// device. Decoding, the bounded queues and the selection rules are the service's own.
#include "midi/midi_service.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>

#include "rt/spsc_ring.h"

namespace midi {

namespace {

constexpr const char* kDevicePortName = "Kelo VA Input";
constexpr const char* kOutputPortName = "Kelo VA Output";

int dataByte(const unsigned char* bytes, std::size_t count, std::size_t index) {
    return index < count ? (bytes[index] & 0x7F) : 0;
}

std::string lowerCase(std::string text) {
    for (char& byte : text)
        byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The number after the last space of "Client:Port 20:0" (the ALSA sequencer's naming), or
// inside the brackets of "a2j:Client [20] (capture): Port" (its JACK bridge); −1 when absent.
int alsaClientNumber(const std::string& name) {
    const std::size_t open = name.find(" [");
    if (startsWith(name, "a2j:") && open != std::string::npos) {
        const std::size_t close = name.find(']', open);
        if (close == std::string::npos || close == open + 2) return -1;
        const std::string digits = name.substr(open + 2, close - open - 2);
        if (digits.size() > 4 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        return std::stoi(digits);
    }
    const std::size_t space = name.rfind(' ');
    const std::size_t colon = name.rfind(':');
    if (space == std::string::npos || colon == std::string::npos || colon < space) return -1;
    const std::string client = name.substr(space + 1, colon - space - 1);
    const std::string port = name.substr(colon + 1);
    auto numeric = [](const std::string& digits) {
        return !digits.empty() && digits.size() <= 4 &&
               std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!numeric(client) || !numeric(port)) return -1;
    return std::stoi(client);
}

}  // namespace

std::int64_t steadyNanoseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

bool decodeClockMessage(const unsigned char* bytes, std::size_t count, MidiClockMessage& out) {
    if (bytes == nullptr || count == 0) return false;
    using Kind = MidiClockMessage::Kind;
    switch (bytes[0]) {
        case 0xF8:
            out.kind = Kind::Tick;
            return true;
        case 0xFA:
            out.kind = Kind::Start;
            return true;
        case 0xFB:
            out.kind = Kind::Continue;
            return true;
        case 0xFC:
            out.kind = Kind::Stop;
            return true;
        case 0xF2:
            out.kind = Kind::SongPosition;
            out.songPosition = dataByte(bytes, count, 1) + 128 * dataByte(bytes, count, 2);
            return true;
        default:
            return false;
    }
}

PortKind classifyPort(const std::string& name) {
    const std::string lower = lowerCase(name);
    if (lower.find("midi through") != std::string::npos) return PortKind::Through;
    // JACK's own ALSA MIDI ports and PipeWire's bridge carry the devices of the machine.
    if (startsWith(lower, "system:midi_capture") || startsWith(lower, "system:midi_playback") ||
        startsWith(lower, "midi-bridge:")) {
        return PortKind::Hardware;
    }
    // ALSA sequencer clients below 128 belong to the kernel: 0 is the system's announcements,
    // 14 the through port, the rest are the cards' ports. Programs get 128 and up.
    const int client = alsaClientNumber(name);
    if (client == 0 || client == 14) return PortKind::Through;
    if (client > 0 && client < 128) return PortKind::Hardware;
    return PortKind::Software;
}

bool isOwnPort(const std::string& name) {
    const std::string client = std::string(kClientName);
    if (!startsWith(name, client)) return false;
    const std::size_t at = client.size();
    if (at < name.size() && name[at] == ':') return true;
    // "Kelo VA-01:...", as JACK names a second client of the same name.
    if (at < name.size() && name[at] == '-') {
        std::size_t digit = at + 1;
        while (digit < name.size() && name[digit] >= '0' && name[digit] <= '9')
            ++digit;
        return digit > at + 1 && digit < name.size() && name[digit] == ':';
    }
    return false;
}

int preferredInput(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!isOwnPort(names[i]) && classifyPort(names[i]) == PortKind::Hardware) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int refindByName(const std::vector<std::string>& names, const std::string& remembered) {
    const auto found = std::find(names.begin(), names.end(), remembered);
    if (found != names.end()) return static_cast<int>(found - names.begin());
    return names.empty() ? -1 : 0;
}

namespace {

// One source of input (the own port, or the connected device) and the rings its callback fills.
// Incoming messages cross from the MIDI system's thread (a real-time thread under JACK) to the UI
// thread, and clock messages to the audio thread, through lock-free rings, so the callback never
// allocates, locks or waits. Each source has rings of its own: the two clients call back on
// threads of their own, and a ring has one producer.
struct Receiver {
    Receiver()
        : events(kEventRingCapacity),
          clock(kClockRingCapacity),
          freeEntries(kSysexSlots),
          filledEntries(kSysexSlots),
          entries(new SysexEntry[kSysexSlots]) {
        for (std::uint32_t slot = 0; slot < kSysexSlots; ++slot)
            freeEntries.push(slot);
    }

    struct StampedEvent {
        MidiInputEvent event;
        std::int64_t nanoseconds;
    };

    // Channel events. The ring has room for the 4096 kept events and, beyond a fill of
    // kEventAdmitLimit, for one note-off of every note that can sound, so a burst never costs a
    // note-off of a sounding note. The UI side keeps the newest 4096.
    static constexpr std::size_t kEventRingCapacity = 8192;
    static constexpr std::size_t kEventAdmitLimit = kEventRingCapacity - 16 * 128;
    rt::SpscRing<StampedEvent> events;
    // The notes sounding as the input side has passed them on; only the MIDI thread touches it.
    std::bitset<16 * 128> sounding;

    // Clock and transport messages for the audio thread: at 300 BPM, 120 ticks a second, so the
    // ring holds seconds of them should the audio stall.
    static constexpr std::size_t kClockRingCapacity = 1024;
    rt::SpscRing<MidiClockMessage> clock;

    // Arrival times: the MIDI system's own spacing of messages where it keeps one (the ALSA
    // sequencer stamps events as they arrive), never later than the callback itself and never
    // more than kLatestStampLag before it.
    static constexpr std::int64_t kLatestStampLag = 100'000'000;
    std::int64_t lastStamp = 0;
    bool stamped = false;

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
    std::int64_t stamp(double secondsSincePrevious, std::int64_t now) noexcept {
        std::int64_t at = now;
        if (stamped && secondsSincePrevious >= 0.0 && secondsSincePrevious < 60.0) {
            at = lastStamp + static_cast<std::int64_t>(secondsSincePrevious * 1e9);
            at = std::clamp(at, now - kLatestStampLag, now);
        }
        stamped = true;
        lastStamp = at;
        return at;
    }

    void receive(const unsigned char* bytes, std::size_t count, double secondsSincePrevious,
                 std::int64_t now) noexcept {
        if (bytes == nullptr || count == 0) return;
        const std::int64_t at = stamp(secondsSincePrevious, now);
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
        MidiClockMessage clockMessage;
        if (decodeClockMessage(bytes, count, clockMessage)) {
            clockMessage.nanoseconds = at;
            clock.push(clockMessage);  // dropped when the audio thread has stalled for seconds
            return;
        }
        StampedEvent stamped{{}, at};
        MidiInputEvent& event = stamped.event;
        if (!decodeChannelMessage(bytes, count, event)) return;
        const bool noteMessage = !event.aftertouch && !event.controlChange && !event.pitchBend;
        const std::size_t key = static_cast<std::size_t>(event.channel * 128 + event.note);
        if (noteMessage && !event.noteOn && sounding[key]) {
            events.push(stamped);  // always fits: the reserve beyond the admit limit
            sounding[key] = false;
            return;
        }
        if (events.size() >= kEventAdmitLimit || !events.push(stamped)) return;
        if (noteMessage && event.noteOn) sounding[key] = true;
    }

    // UI thread.
    bool nextEvent(StampedEvent& out) {
        while (events.size() > kMaxQueuedEvents) {
            // Over the bound the oldest events go, except note-offs.
            if (!events.pop(out)) return false;
            if (isNoteOff(out.event)) return true;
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

// The item each of two sources offers next, for taking the older of the two. Used by one thread.
template <typename T>
struct Lookahead {
    T item{};
    bool full = false;
};

template <typename T, typename Time, typename Fill>
bool takeOlder(Lookahead<T> (&ahead)[2], Fill fill, Time time, T& out) {
    for (int source = 0; source < 2; ++source) {
        if (!ahead[source].full) ahead[source].full = fill(source, ahead[source].item);
    }
    int chosen = -1;
    for (int source = 0; source < 2; ++source) {
        if (!ahead[source].full) continue;
        if (chosen < 0 || time(ahead[source].item) < time(ahead[chosen].item)) chosen = source;
    }
    if (chosen < 0) return false;
    out = ahead[chosen].item;
    ahead[chosen].full = false;
    return true;
}

}  // namespace

struct MidiService::State {
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    int selectedInput = -1;
    int selectedOutput = -1;
    bool inputEnabled = false;
    bool outputEnabled = false;
    // Source 0 is the own port, source 1 the connected device.
    Receiver receivers[2];
    std::unique_ptr<RtMidiIn> ownPort;  // the client holding the program's own input port
    std::unique_ptr<RtMidiIn> input;    // the client; its open port is the connected device
    std::unique_ptr<RtMidiOut> output;  // the client; its open port is the open output
    // The output may be used by a clock-sending thread beside the UI thread.
    std::mutex outputMutex;
    // Beside each name, the port number it was listed under.
    std::vector<unsigned int> inputPorts;
    std::vector<unsigned int> outputPorts;
    std::string lastError;  // the library's latest error or warning text

    Lookahead<Receiver::StampedEvent> eventsAhead[2];  // UI thread
    Lookahead<MidiClockMessage> clockAhead[2];         // audio thread
};

namespace {

Receiver& ownPortReceiver(MidiService::State& s) {
    return s.receivers[0];
}
Receiver& deviceReceiver(MidiService::State& s) {
    return s.receivers[1];
}

// Runs on the MIDI system's thread: hands the bytes on without allocating or locking.
void inputCallback(double secondsSincePrevious, std::vector<unsigned char>* message,
                   void* instance) noexcept {
    if (instance == nullptr || message == nullptr) return;
    static_cast<Receiver*>(instance)->receive(message->data(), message->size(),
                                              secondsSincePrevious, steadyNanoseconds());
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
    return openPort(s.input.get(), s.inputPorts, s.selectedInput, kDevicePortName, s.inputEnabled);
}

void closeOutput(MidiService::State& s) {
    closePort(s.output.get(), s.outputEnabled);
}

bool openOutput(MidiService::State& s) {
    return openPort(s.output.get(), s.outputPorts, s.selectedOutput, kOutputPortName,
                    s.outputEnabled);
}

void send(MidiService::State& s, std::vector<unsigned char> message) {
    const std::lock_guard<std::mutex> lock(s.outputMutex);
    if (!s.output || !s.output->isPortOpen()) return;
    try {
        s.output->sendMessage(&message);
    } catch (const RtMidiError&) {
    }
}

// The ports a client lists, by name and number, leaving out the program's own.
template <typename Client>
void listPorts(Client* client, std::vector<std::string>& names, std::vector<unsigned int>* ports) {
    names.clear();
    if (ports != nullptr) ports->clear();
    if (client == nullptr) return;
    try {
        const unsigned int count = client->getPortCount();
        for (unsigned int port = 0; port < count; ++port) {
            const std::string name = client->getPortName(port);
            // Unnamed: the device could not be asked its name. Own: connecting the program's
            // output to its own input would loop.
            if (name.empty() || isOwnPort(name)) continue;
            names.push_back(name);
            if (ports != nullptr) ports->push_back(port);
        }
    } catch (const RtMidiError&) {
    }
}

// Creates the clients on one system: first the one with the program's own port (so that under
// JACK it is the one named "Kelo VA"), then the device input and the output. The JACK clients
// connect lazily and only warn when no server runs, so the own port is opened, and a port count
// asked for, to find out; each further client is made only once the one before has connected
// (each failed JACK connection leaks a buffer in the library).
bool openClients(MidiService::State& s, RtMidi::Api api) {
    s.lastError.clear();
    try {
        auto own = std::make_unique<RtMidiIn>(api, kClientName);
        own->setErrorCallback(&recordError, &s);
        own->ignoreTypes(false, false, true);  // system exclusive and clock yes; sensing no
        own->setCallback(&inputCallback, &ownPortReceiver(s));
        own->openVirtualPort(kOwnPortName);
        if (!s.lastError.empty()) return false;
        auto input = std::make_unique<RtMidiIn>(api, kClientName);
        input->setErrorCallback(&recordError, &s);
        input->getPortCount();
        if (!s.lastError.empty()) return false;
        auto output = std::make_unique<RtMidiOut>(api, kClientName);
        output->setErrorCallback(&recordError, &s);
        output->getPortCount();
        if (!s.lastError.empty()) return false;
        input->ignoreTypes(false, false, true);
        input->setCallback(&inputCallback, &deviceReceiver(s));
        s.ownPort = std::move(own);
        s.input = std::move(input);
        const std::lock_guard<std::mutex> lock(s.outputMutex);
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
    {
        const std::lock_guard<std::mutex> lock(state->outputMutex);
        closeOutput(*state);
        state->output.reset();
    }
    // The clients go before the rings their callbacks write into.
    state->input.reset();
    state->ownPort.reset();
}

bool MidiService::initialize(std::string& error) {
    error.clear();
    State& s = *state;
    if (!s.ownPort || !s.input || !s.output) {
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
        listPorts(client, names, &ports);
        selected = refindByName(names, remembered);
    };
    relist(s.input.get(), s.inputNames, s.inputPorts, s.selectedInput);
    const std::lock_guard<std::mutex> lock(s.outputMutex);
    relist(s.output.get(), s.outputNames, s.outputPorts, s.selectedOutput);
}

std::vector<std::string> MidiService::currentInputNames() {
    std::vector<std::string> names;
    listPorts(state->input.get(), names, nullptr);
    return names;
}

bool MidiService::ownPortOpen() const {
    return state->ownPort != nullptr;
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
    const std::lock_guard<std::mutex> lock(s.outputMutex);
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
    const std::lock_guard<std::mutex> lock(s.outputMutex);
    closeOutput(s);
    if (enable) openOutput(s);
}

bool MidiService::pollInput(MidiInputEvent& out) {
    State& s = *state;
    Receiver::StampedEvent taken;
    const bool got = takeOlder(
        s.eventsAhead,
        [&](int source, Receiver::StampedEvent& item) {
            return s.receivers[source].nextEvent(item);
        },
        [](const Receiver::StampedEvent& item) { return item.nanoseconds; }, taken);
    if (got) out = taken.event;
    return got;
}

bool MidiService::pollClock(MidiClockMessage& out) noexcept {
    State& s = *state;
    return takeOlder(
        s.clockAhead,
        [&](int source, MidiClockMessage& item) { return s.receivers[source].clock.pop(item); },
        [](const MidiClockMessage& item) { return item.nanoseconds; }, out);
}

bool MidiService::pollSystemExclusive(std::vector<unsigned char>& out) {
    return deviceReceiver(*state).nextSystemExclusive(out) ||
           ownPortReceiver(*state).nextSystemExclusive(out);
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
    Receiver& receiver = ownPort ? ownPortReceiver(*state) : deviceReceiver(*state);
    receiver.receive(bytes, count, secondsSincePrevious, nanoseconds);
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

void MidiService::sendRealTime(unsigned char status) {
    if (status < 0xF8) return;
    send(*state, {status});
}

void MidiService::allNotesOff() {
    for (int channel = 0; channel < 16; ++channel)
        sendControlChange(channel, 123, 0);
}

}  // namespace midi
