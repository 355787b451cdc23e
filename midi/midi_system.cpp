// Opening the clients on the ALSA sequencer or JACK, and the input callback they call.
#include "midi/midi_system.h"

#include "midi/input_rings.h"
#include "midi/midi_messages.h"
#include "midi/midi_output.h"
#include "midi/port_names.h"

namespace midi {

namespace {

// Runs on the MIDI system's thread: hands the bytes on without allocating or locking.
void inputCallback(double secondsSincePrevious, std::vector<unsigned char>* message,
                   void* instance) noexcept {
    if (instance == nullptr || message == nullptr) return;
    static_cast<InputRings*>(instance)->receive(message->data(), message->size(),
                                                secondsSincePrevious, steadyNanoseconds());
}

void recordError(RtMidiError::Type, const std::string& text, void* instance) {
    if (instance != nullptr) *static_cast<std::string*>(instance) = text;
}

}  // namespace

MidiSystem::MidiSystem() = default;

MidiSystem::~MidiSystem() {
    release();
}

bool MidiSystem::open(InputRings& ownPortRings, InputRings& deviceRings, MidiOutput& output,
                      std::string& error) {
    if (openOn(RtMidi::LINUX_ALSA, ownPortRings, deviceRings, output)) return true;
    const std::string alsaError = lastError;
    if (openOn(RtMidi::UNIX_JACK, ownPortRings, deviceRings, output)) return true;
    error = "MIDI: " + alsaError + " / " + lastError;
    return false;
}

const char* MidiSystem::name() const {
    if (!input) return "none";
    switch (input->getCurrentApi()) {
        case RtMidi::LINUX_ALSA:
            return "ALSA sequencer";
        case RtMidi::UNIX_JACK:
            return "JACK";
        default:
            return "none";
    }
}

void MidiSystem::release() {
    input.reset();
    ownPort.reset();
}

// First the client with the program's own port (so that under JACK it is the one named
// "Kelo VA"), then the device input and the output. The JACK clients connect lazily and only warn
// when no server runs, so the own port is opened, and a port count asked for, to find out; each
// further client is made only once the one before has connected (each failed JACK connection
// leaks a buffer in the library).
bool MidiSystem::openOn(RtMidi::Api api, InputRings& ownPortRings, InputRings& deviceRings,
                        MidiOutput& output) {
    lastError.clear();
    try {
        auto own = std::make_unique<RtMidiIn>(api, kClientName);
        own->setErrorCallback(&recordError, &lastError);
        own->ignoreTypes(false, false, true);  // system exclusive and clock yes; sensing no
        own->setCallback(&inputCallback, &ownPortRings);
        own->openVirtualPort(kOwnPortName);
        if (!lastError.empty()) return false;
        auto device = std::make_unique<RtMidiIn>(api, kClientName);
        device->setErrorCallback(&recordError, &lastError);
        device->getPortCount();
        if (!lastError.empty()) return false;
        auto out = std::make_unique<RtMidiOut>(api, kClientName);
        out->setErrorCallback(&recordError, &lastError);
        out->getPortCount();
        if (!lastError.empty()) return false;
        device->ignoreTypes(false, false, true);
        device->setCallback(&inputCallback, &deviceRings);
        ownPort = std::move(own);
        input = std::move(device);
        output.attach(std::move(out));
        return true;
    } catch (const RtMidiError& error) {
        lastError = error.getMessage();
        return false;
    }
}

}  // namespace midi
