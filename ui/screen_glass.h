// The screens' glass: the seeds of their animation, and which place each sparkle is at. A sparkle
// jumps to a new place when its phase changes, a few times a second over both screens.
#pragma once

#include <cstdint>

namespace ui {

inline constexpr unsigned kStatusGlassSeed = 97;
inline constexpr unsigned kSequencerGlassSeed = 211;
inline constexpr int kSparklesPerScreen = 6;

// The phase of sparkle k (0..5) of the screen with this seed at tick t.
std::uint32_t sparklePhase(unsigned seed, int k, std::uint32_t tick);

}  // namespace ui
