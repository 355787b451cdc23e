// The fixed layer of the panel kept in a target texture of the renderer's output size. It is drawn
// with the same logical size, scale and viewport as the output and copied back one pixel to one
// pixel, so a frame composed from it matches a frame drawn from scratch.
#include "panel/panel_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace panel {

bool PanelCache::measure(SDL_Renderer* renderer, Layout& layout) {
    if (SDL_GetRendererOutputSize(renderer, &layout.outputWidth, &layout.outputHeight) != 0) {
        return false;
    }
    SDL_RenderGetLogicalSize(renderer, &layout.logicalWidth, &layout.logicalHeight);
    SDL_RenderGetScale(renderer, &layout.scaleX, &layout.scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    layout.viewport[0] = viewport.x;
    layout.viewport[1] = viewport.y;
    layout.viewport[2] = viewport.w;
    layout.viewport[3] = viewport.h;
    return layout.outputWidth > 0 && layout.outputHeight > 0;
}

// The software renderer turns scaled coordinates into pixels the same way for any target. Others
// draw into target textures upside down (OpenGL) and so break ties between pixel centres and
// shape edges the other way; whole-number scales never create such ties.
bool PanelCache::exactAtScale(SDL_Renderer* renderer, float scaleX, float scaleY) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
        std::strcmp(info.name, "software") == 0) {
        return true;
    }
    return scaleX >= 1.0f && scaleY >= 1.0f && scaleX == std::floor(scaleX) &&
           scaleY == std::floor(scaleY);
}

PanelCache::Use PanelCache::prepare(SDL_Renderer* renderer, SDL_Window* window,
                                    const FixedLayerLook& wanted) {
    answered = Use::None;
    if (renderer == nullptr || SDL_RenderTargetSupported(renderer) == SDL_FALSE ||
        SDL_GetRenderTarget(renderer) != frameTarget) {
        return answered;
    }
    Layout layout;
    layout.renderer = renderer;
    layout.format = window != nullptr ? SDL_GetWindowPixelFormat(window) : offscreenFormat;
    if (frameTarget != nullptr &&
        SDL_QueryTexture(frameTarget, &layout.format, nullptr, nullptr, nullptr) != 0) {
        return answered;
    }
    if (layout.format == SDL_PIXELFORMAT_UNKNOWN || !measure(renderer, layout)) return answered;
    if (anyRefused && layout == refused) return answered;
    if (texture != nullptr && drawn && layout == cached && wanted == look) {
        return answered = Use::Copy;
    }

    auto refuse = [&] {
        refused = layout;
        anyRefused = true;
        return Use::None;
    };
    if (!exactAtScale(renderer, layout.scaleX, layout.scaleY)) return refuse();
    // Only a logical size can be set up again on the target; a bare scale cannot.
    if (layout.logicalWidth == 0 && (layout.scaleX != 1.0f || layout.scaleY != 1.0f)) {
        return refuse();
    }

    const bool reusable =
        texture != nullptr && cached.renderer == renderer && cached.format == layout.format &&
        cached.outputWidth == layout.outputWidth && cached.outputHeight == layout.outputHeight;
    if (!reusable) {
        release(renderer);
        texture = SDL_CreateTexture(renderer, layout.format, SDL_TEXTUREACCESS_TARGET,
                                    layout.outputWidth, layout.outputHeight);
        if (texture == nullptr) return refuse();
        // Copied whole and one to one: no blending, no filtering.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    }
    cached = layout;
    look = wanted;
    drawn = false;
    if (SDL_SetRenderTarget(renderer, texture) != 0) {
        backToFrameTarget(renderer);
        return refuse();
    }
    if (layout.logicalWidth > 0) {
        SDL_RenderSetLogicalSize(renderer, layout.logicalWidth, layout.logicalHeight);
    }
    // The target must now map the canvas to pixels exactly as the output does. (Without a
    // logical size SDL reports the target's size as one, which changes nothing.)
    Layout onTarget = layout;
    const bool same = measure(renderer, onTarget) && onTarget.outputWidth == layout.outputWidth &&
                      onTarget.outputHeight == layout.outputHeight &&
                      onTarget.scaleX == layout.scaleX && onTarget.scaleY == layout.scaleY &&
                      std::equal(std::begin(onTarget.viewport), std::end(onTarget.viewport),
                                 std::begin(layout.viewport));
    if (!same) {
        backToFrameTarget(renderer);
        return refuse();
    }
    return answered = Use::Redraw;
}

// Setting the output back restores its logical size, scale and viewport; a target texture gets
// them again from the cached layout (SDL resets them for every target it is given).
void PanelCache::backToFrameTarget(SDL_Renderer* renderer) {
    SDL_SetRenderTarget(renderer, frameTarget);
    if (frameTarget != nullptr && cached.logicalWidth > 0)
        SDL_RenderSetLogicalSize(renderer, cached.logicalWidth, cached.logicalHeight);
}

void PanelCache::finishRedraw(SDL_Renderer* renderer) {
    backToFrameTarget(renderer);
    drawn = true;
}

void PanelCache::copyTo(SDL_Renderer* renderer) {
    SDL_RenderSetLogicalSize(renderer, 0, 0);  // scale 1 over the whole output
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    if (cached.logicalWidth > 0) {
        SDL_RenderSetLogicalSize(renderer, cached.logicalWidth, cached.logicalHeight);
    }
}

void PanelCache::release(SDL_Renderer* renderer) {
    if (texture != nullptr && renderer != nullptr && cached.renderer == renderer) {
        SDL_DestroyTexture(texture);
    }
    texture = nullptr;
    drawn = false;
    cached = Layout{};
}

}  // namespace panel
