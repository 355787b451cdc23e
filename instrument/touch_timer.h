// When a controller's touch of a parameter opens and closes, the same for MIDI controllers in the
// program and in the plugins and for a plugin host's controls: the first movement opens a touch,
// each further one extends it, and it closes once the parameter has stood still for 120 ms. While
// a touch is open the sequencer's locks and motion leave the parameter to the controller.
//
// Time is the front end's own count, passed in: milliseconds of the program's ticks, or frames in
// a plugin; the still time is given in the same unit. Real-time safe.
#pragma once

#include <cstdint>

#include "audio/va_parameter.h"

namespace instrument {

class TouchTimer {
public:
    static constexpr double kStillSeconds = 0.120;

    // A touch closes once its parameter has stood still for more than `still`, in the caller's
    // unit.
    explicit TouchTimer(std::int64_t still) : stillFor(still > 0 ? still : 1) {}

    enum class Move {
        Opens,    // no touch was open
        Reopens,  // the open one had stood still long enough, but was not closed yet: close it
        Extends,  // the open one goes on
        Ignored,  // no parameter
    };
    // A movement at `now`.
    Move move(audio::VaParameter parameter, std::int64_t now) {
        const int p = audio::parameterIndex(parameter);
        if (p < 0) return Move::Ignored;
        const Move made = !isOpen[p]                     ? Move::Opens
                          : now - lastMove[p] > stillFor ? Move::Reopens
                                                         : Move::Extends;
        isOpen[p] = true;
        lastMove[p] = now;
        return made;
    }
    // Closes the touches that have stood still long enough by `now`, calling close(parameter) for
    // each.
    template <typename Close>
    void expire(std::int64_t now, Close&& close) {
        for (int p = 0; p < audio::kParameterCount; ++p) {
            if (!isOpen[p] || now - lastMove[p] <= stillFor) continue;
            isOpen[p] = false;
            close(static_cast<audio::VaParameter>(p));
        }
    }
    bool open(audio::VaParameter parameter) const {
        const int p = audio::parameterIndex(parameter);
        return p >= 0 && isOpen[p];
    }
    // Calls f(parameter) for every open touch.
    template <typename F>
    void forEachOpen(F&& f) const {
        for (int p = 0; p < audio::kParameterCount; ++p) {
            if (isOpen[p]) f(static_cast<audio::VaParameter>(p));
        }
    }
    // Forgets every touch, calling close(parameter) for each that was open.
    template <typename Close>
    void clear(Close&& close) {
        for (int p = 0; p < audio::kParameterCount; ++p) {
            if (!isOpen[p]) continue;
            isOpen[p] = false;
            close(static_cast<audio::VaParameter>(p));
        }
    }

private:
    std::int64_t stillFor;
    std::int64_t lastMove[audio::kParameterCount] = {};
    bool isOpen[audio::kParameterCount] = {};
};

}  // namespace instrument
