// What a host or the editor sets on the instrument: one of the 38 sound parameters, the
// sequencer's run switch or the pattern's mode. Every part of the plugins and their editor names a
// control by its address; each format turns its own numbers (an LV2 port, a CLAP or a VST3
// parameter id) into an address where the host hands them over, and back where it answers, and
// nowhere else.
#pragma once

#include <cstdint>

#include "audio/va_parameter.h"

namespace plugin {

// The sound parameters, the run switch and the pattern's mode.
inline constexpr int kControlCount = audio::kParameterCount + 2;

class ParameterAddress {
public:
    // No control.
    constexpr ParameterAddress() = default;
    // A sound parameter, as is (every one is a control); Count (no parameter) is no control.
    constexpr ParameterAddress(audio::VaParameter sound)
        : place(audio::parameterIndex(sound) >= 0 ? audio::parameterIndex(sound) : kNone) {}
    static constexpr ParameterAddress runSwitch() { return ParameterAddress(kRunSwitch); }
    static constexpr ParameterAddress patternMode() { return ParameterAddress(kPatternMode); }
    // The control at a place of a table of every control (see slot()); no control outside them.
    static constexpr ParameterAddress atSlot(int slot) {
        return ParameterAddress(slot >= 0 && slot < kControlCount ? slot : kNone);
    }

    constexpr bool known() const { return place != kNone; }
    constexpr bool isSound() const { return place < audio::kParameterCount; }
    constexpr bool isRunSwitch() const { return place == kRunSwitch; }
    constexpr bool isPatternMode() const { return place == kPatternMode; }
    // The sound parameter; Count for the other controls and for none.
    constexpr audio::VaParameter sound() const {
        return isSound() ? static_cast<audio::VaParameter>(place) : audio::VaParameter::Count;
    }
    // Its place in a table of every control, 0..kControlCount-1: the sound parameters by their
    // id, then the run switch and the pattern's mode. Tables only, for a known control.
    constexpr int slot() const { return place; }

    friend constexpr bool operator==(ParameterAddress, ParameterAddress) = default;

private:
    static constexpr int kRunSwitch = audio::kParameterCount;
    static constexpr int kPatternMode = audio::kParameterCount + 1;
    static constexpr int kNone = 0xFF;

    explicit constexpr ParameterAddress(int slot) : place(std::uint8_t(slot)) {}

    std::uint8_t place = kNone;
};

}  // namespace plugin
