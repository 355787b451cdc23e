// What a listed MIDI port is, judged from its name: hardware, software, the through port, or one
// of this program's own; and which input to connect by itself.
#pragma once

#include <string>
#include <vector>

namespace midi {

// The input port every instance opens, seen by other programs as client "Kelo VA", port
// "MIDI In".
inline constexpr const char* kClientName = "Kelo VA";
inline constexpr const char* kOwnPortName = "MIDI In";

// What a listed port is, judged from its name as the ALSA sequencer ("Keys:Keys MIDI 1 20:0"),
// JACK ("system:midi_capture_1"), its ALSA bridge ("a2j:Keys [20] (capture): Keys MIDI 1") or
// PipeWire ("Midi-Bridge:Keys 1:(capture_0) Keys MIDI 1") write it.
enum class PortKind { Hardware, Software, Through };
PortKind classifyPort(const std::string& name);
// A port of this program (or of another instance of it): a client named "Kelo VA", or "Kelo VA-N"
// as JACK renames a second client of the same name.
bool isOwnPort(const std::string& name);
// The input to connect by itself: the first hardware port, else −1. "Midi Through" and software
// ports are never chosen; they are connected by hand (F1) or to the program's own port.
int preferredInput(const std::vector<std::string>& names);

// The index a selection moves to after the list changed: the first entry named exactly as
// before, else 0 while the list is not empty, else −1.
int refindByName(const std::vector<std::string>& names, const std::string& remembered);

}  // namespace midi
