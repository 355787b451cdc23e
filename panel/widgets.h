// Drawing primitives shared by the panel's drawing files.
#pragma once

#include <SDL.h>

#include "panel/panel_cache.h"

namespace panel {

void setDrawColour(SDL_Renderer* renderer, SDL_Color colour);
void drawLine(SDL_Renderer* renderer, int x1, int y1, int x2, int y2, SDL_Color colour);
void fillRect(SDL_Renderer* renderer, SDL_Rect rect, SDL_Color colour);

// A filled disc of horizontal spans, or a midpoint-circle outline.
void drawCircle(SDL_Renderer* renderer, int cx, int cy, int radius, SDL_Color colour, bool filled);

// The pointer angle of a knob in degrees clockwise from straight up: −140° at 0, +140° at 1.
double knobAngle(float value);

// A knob drawn without a skin image: body, cap, ticks and pointer, or one layer of them.
void drawProceduralKnob(SDL_Renderer* renderer, int cx, int cy, int radius, float value,
                        SDL_Color colour, bool bipolar, PanelLayer layer = PanelLayer::Whole);

}  // namespace panel
