// The panel's colours.
#pragma once

#include <SDL.h>

namespace panel {

inline constexpr SDL_Color kDim = {111, 155, 148, 225};    // hints and secondary screen text
inline constexpr SDL_Color kPink = {255, 76, 150, 255};    // recording, warnings, playing step
inline constexpr SDL_Color kAmber = {243, 183, 82, 255};   // second units, values and names
inline constexpr SDL_Color kOrange = {244, 105, 35, 255};  // delay, drive, export, title
inline constexpr SDL_Color kCyan = {91, 238, 218, 255};    // first units, filter, transport

inline constexpr SDL_Color withAlpha(SDL_Color colour, Uint8 alpha) {
    return {colour.r, colour.g, colour.b, alpha};
}

}  // namespace panel
