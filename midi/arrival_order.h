// Taking items from two sources in arrival order: each source's next item is held back until the
// other's is known, and the older of the two goes first. Used by one thread.
#pragma once

namespace midi {

template <typename T>
class OlderOfTwo {
public:
    // fill(source, item) fetches a source's next item, false when it has none; time(item) is its
    // arrival.
    template <typename Fill, typename Time>
    bool take(Fill fill, Time time, T& out) {
        for (int source = 0; source < 2; ++source) {
            if (!full[source]) full[source] = fill(source, items[source]);
        }
        int chosen = -1;
        for (int source = 0; source < 2; ++source) {
            if (!full[source]) continue;
            if (chosen < 0 || time(items[source]) < time(items[chosen])) chosen = source;
        }
        if (chosen < 0) return false;
        out = items[chosen];
        full[chosen] = false;
        return true;
    }

private:
    T items[2]{};
    bool full[2] = {false, false};
};

}  // namespace midi
