// The controller numbers the instrument answers, as MIDI assigns them: the same in the program and
// in every plugin format.
#pragma once

#include <cstdint>

namespace midi {

inline constexpr std::uint8_t kModulationWheel = 1;  // turns the filter's cutoff
inline constexpr std::uint8_t kExpression = 11;      // turns the master level
inline constexpr std::uint8_t kBrightness = 74;      // turns the filter's cutoff
// The sustain pedal holds released notes while its controller is at 64 or above.
inline constexpr std::uint8_t kSustainPedal = 64;
inline constexpr std::uint8_t kPedalDown = 64;
// Channel mode messages: silence at once, or every note to its release, pedal or not.
inline constexpr std::uint8_t kAllSoundOff = 120;
inline constexpr std::uint8_t kAllNotesOff = 123;

}  // namespace midi
