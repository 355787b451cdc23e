// The two screens, dark glass with a drifting glow, scan lines and sparkles: the status screen
// with its pages, and the sequencer screen with its cells and the clear safety's question.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "panel/note_name.h"
#include "panel/palette.h"
#include "panel/panel_geometry.h"
#include "panel/panel_painter.h"
#include "panel/screen_text.h"
#include "panel/text.h"
#include "panel/widgets.h"

namespace panel {

namespace {

// The right edge, 494 + 419 = 913, is kStatusScreenRight, and the 12 pixels before kStatusTextLeft
// are the left margin; move them together, or fitted lines no longer match the glass.
constexpr SDL_Rect kStatusScreen = {494, 36, 419, 80};
// The input light's centre, right of the lowest line's longest text and below the others.
constexpr SDL_Point kInputLight = {902, 104};

std::string upper(std::string text) {
    // toupper is undefined for a negative char, hence the cast to unsigned char first.
    for (char& byte : text)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
}

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

// Paints the background from rect, seed and tick alone and keeps nothing between frames, so equal
// arguments give an equal picture and different seeds keep the two screens from looking alike. It
// fills the whole rect, so it must come before any text, and it removes the clip on leaving, so
// callers set theirs afterwards. No blend mode is set here: the low alphas count on a renderer
// that already blends.
void PanelPainter::drawScreenAtmosphere(const SDL_Rect& rect, unsigned int seed,
                                        std::uint32_t tick) {
    const std::uint32_t t = tick;
    const int rx = rect.x;
    const int ry = rect.y;
    const int w = rect.w;
    const int h = rect.h;
    SDL_RenderSetClipRect(target, &rect);
    SDL_SetRenderDrawColor(target, 0, 14, 16, 246);
    SDL_RenderFillRect(target, &rect);

    // Six faint blocks drift on slow sine paths around the middle, each with its own speed and
    // phase. A block is two fifths of the screen wide, and subtracting w / 5 centres it: on the
    // status screen it is 167 pixels wide and swings up to 146 either way.
    for (int i = 0; i < 6; ++i) {
        const float p = static_cast<float>(seed + 29u * static_cast<unsigned>(i));
        const float sx = std::sin((0.6f + 0.13f * i) * (0.0001f * static_cast<float>(t)) + p);
        const float cy = std::cos((0.7f + 0.11f * i) * (0.00008f * static_cast<float>(t)) + p);
        const SDL_Rect glow = {rx + w / 2 + static_cast<int>(w * sx * 0.35f) - w / 5,
                               ry + h / 2 + static_cast<int>(h * cy * 0.32f) - h / 5,
                               2 * w >= 85 ? 2 * w / 5 : 16, 2 * h >= 55 ? 2 * h / 5 : 10};
        SDL_SetRenderDrawColor(target, 21, 78, 68, static_cast<Uint8>(6 + i % 4));
        SDL_RenderFillRect(target, &glow);
    }
    for (int y = ry; y < ry + h; y += 3) {
        const bool strong = (seed + static_cast<std::uint32_t>(y)) % 9u == 0;
        SDL_SetRenderDrawColor(target, 0, 0, 0, strong ? 36 : 18);
        SDL_RenderDrawLine(target, rx, y, rx + w - 1, y);
    }
    static constexpr std::uint32_t kPeriods[6] = {330, 510, 770, 1140, 1810, 2740};
    // q grows by one every seed % 91 + period ticks, and the hash changes with it, so a sparkle
    // rests in one place before it jumps: the first one on the status screen (seed 97) for 6 + 330
    // = 336 ticks. The hash relies on unsigned wrap-around.
    for (std::uint32_t k = 0; k < 6; ++k) {
        const std::uint32_t q = (41u * seed + t + 173u * k) / (seed % 91u + kPeriods[k]);
        const std::uint32_t hash = q * 2246822519u + seed * 2654435761u - k * 1028477379u;
        // max keeps the divisor at 1 or more; a rect narrower than the margins would otherwise
        // give zero or, once unsigned, a huge number. x, y and the length start from different
        // bits of the hash, so they vary apart.
        const int x =
            rx + 7 + static_cast<int>(hash % static_cast<std::uint32_t>(std::max(w - 14, 1)));
        const int y =
            ry + 5 +
            static_cast<int>((hash >> 12) % static_cast<std::uint32_t>(std::max(h - 10, 1)));
        const int x2 = std::min(x + static_cast<int>((hash >> 24) % 11u) + 3, rx + w - 4);
        SDL_SetRenderDrawColor(target, 84, 231, 177, static_cast<Uint8>(25 + hash % 32u));
        SDL_RenderDrawLine(target, x, y, x2, y);
    }
    SDL_RenderSetClipRect(target, nullptr);
}

// Naming a patch outranks the readout, which outranks the open page, so exactly one branch fills
// the rows. The atmosphere goes first because it covers the glass and drops the clip, which is
// then set again for the rows.
void PanelPainter::drawStatusScreen(const PanelView& view) {
    drawScreenAtmosphere(kStatusScreen, 97, view.tick);
    SDL_RenderSetClipRect(target, &kStatusScreen);
    // A line too wide for the screen ends with "..".
    auto row = [&](int y, std::string text, SDL_Color colour, int size, std::size_t maxChars) {
        // maxChars is the row's own limit and is applied before the width in pixels; it must be at
        // least 2, as maxChars - 2 is unsigned.
        if (text.size() > maxChars) text = text.substr(0, maxChars - 2) + "..";
        drawStyledText(target, kStatusTextLeft, 36 + y, fittedToStatusScreen(text, size), colour,
                       size, StyledFont::Secondary, false);
    };
    const int selectedMidiInput = view.selectedMidiInput;
    const bool midiReady = view.midiReady;
    const bool validInput = selectedMidiInput >= 0 && selectedMidiInput < view.midiInputCount;
    const std::string midiName = midiReady && validInput ? view.midiInputName : "KEYBOARD";
    const std::string slot = twoDigits(view.patchSlot + 1);
    const std::string& patchName = view.patchName;
    // A page out of the list shows as home.
    const int dialog = static_cast<int>(view.screenDialog);
    const int page = (dialog >= 1 && dialog <= 5) ? dialog : 0;

    if (view.namingPatch) {
        row(5, "NAME PATCH " + slot, kAmber, 18, 34);
        row(31, upper(patchName) + "_", kCyan, 17, 34);
        row(58, "TYPE NAME // ENTER ACCEPTS // ESC CANCELS", kDim, 11, 48);
    } else if (view.readoutShowing) {
        row(5, "PARAMETER // " + view.readoutLabel, kCyan, 17, 37);
        row(30, view.readoutValue, kAmber, 23, 26);
        const std::string& learning = view.midiLearnHint;
        row(59, learning.empty() ? "TURN CONTROL // STEP AUTOMATION FOLLOWS REC" : learning,
            learning.empty() ? kDim : kAmber, 11, 49);
    } else if (page == 1) {
        row(5, "PATCH MEMORY // SLOT " + slot, kCyan, 18, 34);
        row(31, "NAME // " + upper(patchName), kAmber, 15, 39);
        row(58, "LEFT: PREV // CENTER: NAME // RIGHT: NEXT", kDim, 12, 43);
    } else if (page == 2) {
        const bool connected = midiReady && selectedMidiInput >= 0 && view.midiInputEnabled;
        row(5, connected ? "MIDI INPUT // CONNECTED" : "MIDI INPUT // NO DEVICE",
            connected ? kCyan : kAmber, 18, 35);
        if (connected) {
            row(31,
                std::to_string(selectedMidiInput + 1) + "/" + std::to_string(view.midiInputCount) +
                    " // " + upper(midiName),
                kAmber, 14, 44);
        } else {
            row(31, "CHECK USB OR BLUETOOTH CONNECTION", kDim, 14, 44);
        }
        row(58, "PRESS MIDI OR TOUCH SCREEN TO CYCLE", kDim, 12, 40);
    } else if (page == 3) {
        row(5, "SAVE PATCH " + slot + "?", kAmber, 18, 34);
        row(31, "NAME // " + upper(patchName), kCyan, 14, 42);
        // The hint follows pendingAction, so the page can be open with nothing armed; a pending
        // load also reads as not armed here.
        row(58,
            view.pendingAction == PendingAction::Save ? "PRESS SAVE AGAIN OR TOUCH SCREEN"
                                                      : "PRESS SAVE TO ARM",
            kDim, 12, 39);
    } else if (page == 4) {
        const std::string& saved = view.savedPatchName;
        row(5, "LOAD PATCH " + slot + "?", kCyan, 18, 34);
        if (saved.empty()) {
            row(31, "EMPTY PATCH SLOT", kPink, 14, 42);
        } else {
            row(31, "NAME // " + upper(saved), kAmber, 14, 42);
        }
        row(58,
            view.pendingAction == PendingAction::Load ? "PRESS LOAD AGAIN OR TOUCH SCREEN"
                                                      : "PRESS LOAD TO ARM",
            kDim, 12, 39);
    } else if (page == 5) {
        // Recording outranks held audio in the title, and the hint below tests in the same order,
        // so the two lines agree.
        const char* title = view.exportRecording ? "AUDIO EXPORT // RECORDING"
                            : view.exportHeld    ? "AUDIO EXPORT // READY TO SAVE"
                                                 : "AUDIO EXPORT // READY";
        row(5, title, view.exportRecording ? kPink : kOrange, 18, 35);
        // exportFormatLine measures for size 14, so this row must keep that size.
        row(31, exportFormatLine(view.sampleRate), kCyan, 14, 42);
        const char* hint = view.exportRecording ? "PRESS EXPORT OR SCREEN: STOP + SAVE AS"
                           : view.exportHeld    ? "PRESS EXPORT OR SCREEN FOR SAVE AS"
                                                : "PRESS EXPORT OR SCREEN TO RECORD";
        row(58, hint, kDim, 12, 42);
    } else {
        if (view.statusShowing) {
            // A message is read whole: one wider than the screen scrolls (screen_text.h), kept
            // within the lines' margin.
            const SDL_Rect line = {kStatusTextLeft, kStatusScreen.y,
                                   kStatusScreenRight - kStatusTextLeft, kStatusScreen.h};
            // The clip starts at the text margin, 12 pixels inside the glass, so characters
            // scrolling left vanish there. The message bypasses row, which would shorten it.
            SDL_RenderSetClipRect(target, &line);
            drawStyledText(target, kStatusTextLeft - messageScroll(view.statusText, view.statusAge),
                           41, view.statusText, kAmber, kStatusMessageSize, StyledFont::Secondary,
                           false);
            SDL_RenderSetClipRect(target, &kStatusScreen);
        } else {
            row(5, "PATCH " + slot + " // " + upper(patchName), kCyan, 17, 40);
        }
        // What MIDI really reaches the instrument: a connected device, only the program's own
        // port (for whatever a patchbay connects to it), or nothing at all.
        const bool connected = midiReady && validInput && view.midiInputEnabled;
        // At most 12 characters either way, so with a three-digit rate such as 192 the whole line
        // is 5 + 12 + 4 + 3 + 9 = 33 characters, the row's limit.
        const std::string shortName =
            midiName.size() <= 12 ? upper(midiName) : upper(midiName.substr(0, 10)) + "..";
        const std::string midiWords = connected   ? "MIDI " + shortName
                                      : midiReady ? std::string("MIDI OWN PORT")
                                                  : std::string("NO MIDI");
        // A rate not known (a host that does not tell it) is not made up.
        row(32,
            view.sampleRate > 0
                ? midiWords + " // " + std::to_string(std::lround(view.sampleRate / 1000.0)) +
                      "K / 24BIT"
                : midiWords,
            kDim, 14, 33);
        const std::string& learning = view.midiLearnHint;
        row(58, learning.empty() ? "TOP KEYS OPEN TOUCHSCREEN DIALOGS" : learning,
            learning.empty() ? kDim : kAmber, 12, 38);
    }
    drawInputLight(view.inputLight);
    SDL_RenderSetClipRect(target, nullptr);
}

// In the screen's lower right corner, where no line reaches; nothing while it is off.
void PanelPainter::drawInputLight(InputLight light) {
    if (light == InputLight::Off) return;
    // A state other than Off and Note shows cyan. The faint disc goes down first so that the solid
    // core stays on top.
    const SDL_Color colour = light == InputLight::Note ? kAmber : kCyan;
    drawCircle(target, kInputLight.x, kInputLight.y, 6, withAlpha(colour, 60), true);
    drawCircle(target, kInputLight.x, kInputLight.y, 3, colour, true);
}

// Shows either the clear question or the step cells. The clip is renderer state that outlives this
// call, so the early return has to remove it just as the end does. Text and cells sit at fixed
// canvas coordinates, so moving kSequencerScreen does not move them.
void PanelPainter::drawSequencerScreen(const PanelView& view) {
    drawScreenAtmosphere(kSequencerScreen, 211, view.tick);
    SDL_RenderSetClipRect(target, &kSequencerScreen);
    if (view.clearArmed) {
        drawCenteredText(957, 680, "CLEAR WHOLE SEQUENCE?", kPink, 22, false);
        drawCenteredText(957, 712, "NOTES // STEP LOCKS // RECORDED MOTION", kAmber, 15, false);
        // The window itself is kClearWindowMilliseconds (4500) in sequence_pages.h; this text has
        // to change along with it.
        drawCenteredText(957, 742, "PRESS CLEAR AGAIN WITHIN 4 SECONDS", kCyan, 14, false);
        drawCenteredText(957, 769, "ANY OTHER ACTION CANCELS", kDim, 12, false);
        SDL_RenderSetClipRect(target, nullptr);
        return;
    }
    const int length = view.sequenceLength;
    // Gives the same count as sequencePageCount: 16 makes 1 page, 48 makes 3. A change to one
    // needs the other.
    const int pages = length >= 32 ? length / 16 : 1;
    drawStyledText(target, 451, 670, "LENGTH " + std::to_string(length), kAmber, 16,
                   StyledFont::Secondary, false);
    std::string header = "STEP SEQUENCER // PAGE " + std::to_string(view.sequencePage + 1) + "/" +
                         std::to_string(pages) + " // " + std::to_string(std::lroundf(view.tempo)) +
                         " BPM // EDIT " + std::to_string(view.selectedStep + 1) + " // " +
                         (view.recording ? "ARMED" : "SAFE");
    if (view.motionLanes > 0) header += " // MOTION " + std::to_string(view.motionLanes);
    drawStyledText(target, 566, 671, header, view.recording ? kPink : kCyan, 13,
                   StyledFont::Secondary, false);

    for (int i = 0; i < 16; ++i) {
        const int step = 16 * view.sequencePage + i;
        // sequencePage is not checked before this, so valid guards both array reads; a step
        // outside the arrays draws as a rest without locks.
        const bool valid = step >= 0 && step < audio::kSequenceStepCount;
        const int note = valid ? view.stepNotes[step] : -1;
        const int locks = valid ? view.stepLocks[step] : 0;
        const bool rest = note < 0;
        // A rest that carries locks is not empty and gets the brighter fill of a note.
        const bool empty = rest && locks == 0;
        // Steps past the pattern's end are still drawn, but fainter: with a length of 8, cells 9
        // to 16.
        const bool inside = step < length;
        const bool playing = view.running && step == view.currentStep;
        const bool selected = step == view.selectedStep;
        const SDL_Rect cell = {451 + 63 * i, 695, 60, 78};
        const Uint8 fillAlpha = inside ? 190 : 65;
        if (playing) {
            SDL_SetRenderDrawColor(target, 40, 142, 113, fillAlpha);
        } else if (empty) {
            SDL_SetRenderDrawColor(target, 2, 25, 30, fillAlpha);
        } else {
            SDL_SetRenderDrawColor(target, 15, 67, 59, fillAlpha);
        }
        SDL_RenderFillRect(target, &cell);
        // Playing outranks selected in the outline, while the reverse holds for the step number: a
        // step that is both has a pink frame and an amber number.
        const SDL_Color outline = playing ? kPink : selected ? kAmber : kDim;
        SDL_SetRenderDrawColor(target, outline.r, outline.g, outline.b, inside ? 175 : 50);
        SDL_RenderDrawRect(target, &cell);
        if (selected) {
            // The second frame keeps the outline's colour, which is still set on the renderer; 2
            // pixels in on each side make it 60 - 4 by 78 - 4.
            const SDL_Rect inner = {cell.x + 2, 697, 56, 74};
            SDL_RenderDrawRect(target, &inner);
        }
        auto centred = [&](const std::string& text, int top, int size, SDL_Color colour) {
            // 30 is half the cell's width. The measuring call must use the size, font and variant
            // of the drawing call, or the text sits off centre.
            const int width = styledTextWidth(target, text, size, StyledFont::Secondary, false);
            drawStyledText(target, cell.x + 30 - width / 2, top, text, colour, size,
                           StyledFont::Secondary, false);
        };
        centred(std::to_string(step + 1), 701, 11, selected ? kAmber : playing ? kPink : kDim);
        centred(noteName(note), 726, 14, rest ? kDim : kCyan);
        if (locks > 0) {
            std::string badge = "A";
            badge += std::to_string(locks);
            centred(badge, 750, 10, kAmber);
        }
    }
    drawStyledText(target, 451, 779,
                   "TAB PHRASE // RUN+REC: MOVE RECORDS // UP-DOWN PITCH // DEL CLEARS STEP", kDim,
                   11, StyledFont::Secondary, false);
    SDL_RenderSetClipRect(target, nullptr);
}

}  // namespace panel
