// Who runs the pattern: the host's transport (or, in a host without one, the run switch), the run
// switch alone at the performance's own tempo whatever the song does, or nobody.
#pragma once

namespace plugin {

enum class PatternMode { FollowHost = 0, FreeRun = 1, Off = 2 };

inline constexpr const char* kPatternModeNames[] = {"Follow Host", "Free Run", "Off"};

}  // namespace plugin
