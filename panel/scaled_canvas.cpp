// The canvas texture, and its resizing onto the output: area averaged by the processor for the
// software renderer, filtered by the graphics hardware for the others.
#include "panel/scaled_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace panel {

namespace {

// Closer to a whole number than this, a scale is taken as that number (SDL computes it from the
// output's and the canvas's sizes in floats).
constexpr float kWholeTolerance = 1e-4f;

bool isSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
           std::strcmp(info.name, "software") == 0;
}

int textureWidth(SDL_Texture* texture) {
    int width = 0;
    if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &width, nullptr);
    return width;
}

int textureHeight(SDL_Texture* texture) {
    int height = 0;
    if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, nullptr, &height);
    return height;
}

}  // namespace

int ScaledCanvas::multipleFor(float scale, bool averaged) {
    if (!(scale > 1.0f + kWholeTolerance)) return 1;
    if (averaged) return static_cast<int>(std::floor(scale + kWholeTolerance));
    return static_cast<int>(std::ceil(scale - kWholeTolerance));
}

bool ScaledCanvas::exactScale(float scale) {
    return scale >= 1.0f - kWholeTolerance &&
           std::fabs(scale - std::round(scale)) < kWholeTolerance;
}

SDL_Texture* ScaledCanvas::makeTexture(SDL_Renderer* renderer, int width, int height, int access) {
    SDL_Texture* made = SDL_CreateTexture(renderer, format, access, width, height);
    if (made == nullptr) return nullptr;
    // Copied whole over what is below it, and filtered where it is scaled.
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return made;
}

bool ScaledCanvas::begin(SDL_Renderer* renderer, Uint32 outputFormat) {
    if (renderer == nullptr || SDL_GetRenderTarget(renderer) != nullptr ||
        SDL_RenderTargetSupported(renderer) == SDL_FALSE) {
        return false;
    }
    int width = 0;
    int height = 0;
    SDL_RenderGetLogicalSize(renderer, &width, &height);
    if (width <= 0 || height <= 0) return false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    scale = std::fmin(scaleX, scaleY);
    if (!(scale > 0.0f) || exactScale(scale)) return false;
    if (outputFormat == SDL_PIXELFORMAT_UNKNOWN) outputFormat = SDL_PIXELFORMAT_ARGB8888;

    if (owner != renderer || format != outputFormat || logicalWidth != width ||
        logicalHeight != height) {
        release(renderer);
        owner = renderer;
        format = outputFormat;
        logicalWidth = width;
        logicalHeight = height;
        averaging = isSoftwareRenderer(renderer);
    }
    // The wanted multiple, or a smaller one when the renderer cannot make a texture that large.
    const int wanted = multipleFor(scale, averaging);
    if (wanted != askedMultiple) {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = nullptr;
        drawnMultiple = 0;
        askedMultiple = wanted;
        for (int multiple = wanted; multiple >= 1 && texture == nullptr; --multiple) {
            texture = makeTexture(renderer, width * multiple, height * multiple,
                                  SDL_TEXTUREACCESS_TARGET);
            if (texture != nullptr) drawnMultiple = multiple;
        }
    }
    if (texture == nullptr) return false;

    // A linear filter shrinks by half at most; halvings before that.
    halvings = 0;
    if (!averaging) {
        const float outputWidth = static_cast<float>(width) * scale;
        int sourceWidth = width * drawnMultiple;
        int sourceHeight = height * drawnMultiple;
        while (halvings<kMostHalvings&& static_cast<float>(sourceWidth)> 2.0f * outputWidth +
               0.5f) {
            sourceWidth = (sourceWidth + 1) / 2;
            sourceHeight = (sourceHeight + 1) / 2;
            if (textureWidth(halves[halvings]) != sourceWidth) {
                if (halves[halvings] != nullptr) SDL_DestroyTexture(halves[halvings]);
                halves[halvings] =
                    makeTexture(renderer, sourceWidth, sourceHeight, SDL_TEXTUREACCESS_TARGET);
                if (halves[halvings] == nullptr) break;
            }
            ++halvings;
        }
    }

    if (SDL_SetRenderTarget(renderer, texture) != 0) {
        SDL_SetRenderTarget(renderer, nullptr);
        return false;
    }
    // The canvas at a whole multiple: the renderer's scaling of every primitive is exact.
    SDL_RenderSetLogicalSize(renderer, width, height);
    return true;
}

SDL_Rect ScaledCanvas::placement(SDL_Renderer* renderer) const {
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    SDL_Rect place;
    place.w = static_cast<int>(std::floor(static_cast<float>(logicalWidth) * scale + 0.001f));
    place.h = static_cast<int>(std::floor(static_cast<float>(logicalHeight) * scale + 0.001f));
    place.w = std::max(1, std::min(place.w, outputWidth));
    place.h = std::max(1, std::min(place.h, outputHeight));
    place.x = (outputWidth - place.w) / 2;
    place.y = (outputHeight - place.h) / 2;
    return place;
}

void ScaledCanvas::finish(SDL_Renderer* renderer) {
    if (renderer == nullptr || renderer != owner || texture == nullptr) return;
    if (averaging) {
        finishAveraged(renderer);
    } else {
        finishFiltered(renderer);
    }
}

void ScaledCanvas::finishAveraged(SDL_Renderer* renderer) {
    // The canvas's pixels, read on the canvas at one to one.
    const int sourceWidth = textureWidth(texture);
    const int sourceHeight = textureHeight(texture);
    const std::size_t sourcePitch = 4 * static_cast<std::size_t>(sourceWidth);
    canvasPixels.resize(sourcePitch * sourceHeight);
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    const bool read = SDL_RenderReadPixels(renderer, nullptr, format, canvasPixels.data(),
                                           static_cast<int>(sourcePitch)) == 0;
    // Back on the output: its logical size, scale and letterbox come back with it.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, kBackdrop.r, kBackdrop.g, kBackdrop.b, kBackdrop.a);
    SDL_RenderClear(renderer);
    if (!read) {
        resizedValid = false;
        return;
    }
    const SDL_Rect place = placement(renderer);
    if (textureWidth(resized) != place.w || textureHeight(resized) != place.h) {
        if (resized != nullptr) SDL_DestroyTexture(resized);
        resized = makeTexture(renderer, place.w, place.h, SDL_TEXTUREACCESS_STREAMING);
        resizedValid = false;
        if (resized == nullptr) return;
    }
    // Only the rows that changed since the last frame are averaged again (the glass of the
    // screens and what moved), band by band; the rest of the resized picture stands.
    const std::size_t resizedPitch = 4 * static_cast<std::size_t>(place.w);
    resampler.prepare(sourceWidth, sourceHeight, place.w, place.h);
    auto redo = [&](int firstSourceRow, int endSourceRow) {
        int firstRow = 0;
        int endRow = 0;
        resampler.rowsCovering(firstSourceRow, endSourceRow, firstRow, endRow);
        if (endRow <= firstRow) return;
        resampler.resample(canvasPixels.data(), static_cast<int>(sourcePitch), sourceWidth,
                           sourceHeight, resizedPixels.data(), static_cast<int>(resizedPitch),
                           place.w, place.h, firstRow, endRow);
        const SDL_Rect changed = {0, firstRow, place.w, endRow - firstRow};
        SDL_UpdateTexture(resized, &changed, &resizedPixels[resizedPitch * firstRow],
                          static_cast<int>(resizedPitch));
    };
    if (!resizedValid || shownPixels.size() != canvasPixels.size()) {
        resizedPixels.assign(resizedPitch * place.h, 0);
        redo(0, sourceHeight);
    } else {
        // Bands of changed rows, joined across gaps too small to be worth a band of their own.
        constexpr int kJoinedGap = 8;
        int bandStart = -1;
        int bandEnd = -1;
        for (int row = 0; row < sourceHeight; ++row) {
            const std::size_t at = sourcePitch * static_cast<std::size_t>(row);
            if (std::memcmp(&canvasPixels[at], &shownPixels[at], sourcePitch) == 0) continue;
            if (bandStart >= 0 && row - bandEnd > kJoinedGap) {
                redo(bandStart, bandEnd);
                bandStart = -1;
            }
            if (bandStart < 0) bandStart = row;
            bandEnd = row + 1;
        }
        if (bandStart >= 0) redo(bandStart, bandEnd);
    }
    resizedValid = true;
    canvasPixels.swap(shownPixels);
    // One to one onto the output's pixels.
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    SDL_RenderCopy(renderer, resized, nullptr, &place);
    SDL_RenderSetLogicalSize(renderer, logicalWidth, logicalHeight);
}

void ScaledCanvas::finishFiltered(SDL_Renderer* renderer) {
    SDL_Texture* source = texture;
    for (int i = 0; i < halvings; ++i) {
        SDL_SetRenderTarget(renderer, halves[i]);
        SDL_RenderCopy(renderer, source, nullptr, nullptr);
        source = halves[i];
    }
    // Back on the output: its logical size, scale and letterbox come back with it.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, kBackdrop.r, kBackdrop.g, kBackdrop.b, kBackdrop.a);
    SDL_RenderClear(renderer);
    const SDL_Rect whole = {0, 0, logicalWidth, logicalHeight};
    SDL_RenderCopy(renderer, source, nullptr, &whole);
}

void ScaledCanvas::release(SDL_Renderer* renderer) {
    const bool ours = renderer != nullptr && renderer == owner;
    for (SDL_Texture** made : {&texture, &resized}) {
        if (ours && *made != nullptr) SDL_DestroyTexture(*made);
        *made = nullptr;
    }
    for (SDL_Texture*& half : halves) {
        if (ours && half != nullptr) SDL_DestroyTexture(half);
        half = nullptr;
    }
    drawnMultiple = 0;
    askedMultiple = 0;
    halvings = 0;
    resizedValid = false;
    owner = nullptr;
    format = SDL_PIXELFORMAT_UNKNOWN;
    logicalWidth = 0;
    logicalHeight = 0;
}

}  // namespace panel
