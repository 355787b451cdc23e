// A client of an MTS-ESP master: a plugin elsewhere in the session (or any program) that sets the
// tuning of every client through the MTS-ESP library. The library is loaded at run time, when it
// is installed, from its standard place (/usr/local/lib/libMTS.so) or from the file that the
// environment variable KELO_MTS_LIBRARY names; without it nothing changes. While a master is
// connected the engine plays the master's frequency for every key and leaves the keys it filters
// silent, following each change at the next block; when the master goes, the performance's own
// tuning plays again.
#pragma once

#include <cstdint>

#include "audio/virtual_analog_synth.h"

namespace host {

class MtsEspClient {
public:
    static constexpr const char* kStandardLibrary = "/usr/local/lib/libMTS.so";
    static constexpr const char* kLibraryVariable = "KELO_MTS_LIBRARY";

    // Loads the library and registers as a client; on a thread that may block (it opens a file).
    MtsEspClient();
    ~MtsEspClient();
    MtsEspClient(const MtsEspClient&) = delete;
    MtsEspClient& operator=(const MtsEspClient&) = delete;

    // Whether the library was found and offers what a client needs.
    bool loaded() const { return library != nullptr; }
    // Real-time, once a block before rendering: hands the engine the master's tuning when it
    // changed (or the engine is new), or stops the outside tuning when the master has gone. Reads
    // the table the library shares and asks it per key whether to filter: no allocation, no
    // lock, no I/O.
    void follow(audio::VirtualAnalogSynth& synth);

private:
    using Action = void (*)();
    using Question = bool (*)();
    using Table = const double* (*)();
    using NoteQuestion = bool (*)(char, char);

    void* library = nullptr;
    Action deregister = nullptr;
    Question hasMaster = nullptr;
    NoteQuestion shouldFilterNote = nullptr;       // optional: then every key plays
    const double* frequencies = nullptr;           // the library's table of 128, read in place
    std::uint64_t heard[audio::kTuningKeys] = {};  // the frequencies' bits as last read
    bool filtered[audio::kTuningKeys] = {};
    audio::KeyPitches keys;
};

}  // namespace host
