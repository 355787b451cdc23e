// Arrival times for one input source: the MIDI system's own spacing of messages where it keeps
// one (the ALSA sequencer stamps events as they arrive), never later than the callback itself and
// never more than kLatestStampLag before it. Used by the source's MIDI thread only.
#pragma once

#include <algorithm>
#include <cstdint>

namespace midi {

class ArrivalStamp {
public:
    // secondsSincePrevious: the system's time since the source's previous message (negative when
    // unknown); now: the steady clock at the callback.
    std::int64_t next(double secondsSincePrevious, std::int64_t now) noexcept {
        std::int64_t at = now;
        if (stamped && secondsSincePrevious >= 0.0 && secondsSincePrevious < 60.0) {
            at = last + static_cast<std::int64_t>(secondsSincePrevious * 1e9);
            at = std::clamp(at, now - kLatestStampLag, now);
        }
        stamped = true;
        last = at;
        return at;
    }

private:
    static constexpr std::int64_t kLatestStampLag = 100'000'000;
    std::int64_t last = 0;
    bool stamped = false;
};

}  // namespace midi
