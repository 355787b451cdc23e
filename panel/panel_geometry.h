// The panel's controls on the 1536 × 864 logical canvas: knob centres and hit radii, and the
// labels of each section, shared by hit testing and drawing.
#pragma once

#include <SDL.h>

namespace panel {

// The logical canvas every coordinate of the panel is given on.
inline constexpr int kCanvasWidth = 1536;
inline constexpr int kCanvasHeight = 864;

struct KnobSpot {
    int x;
    int y;
    int radius;
};

// LFO 1 (row 0) then LFO 2 (row 1): AMOUNT, SHAPE, RATE, DEST.
inline constexpr KnobSpot kLfoKnobs[2][4] = {
    {{211, 234, 43}, {211, 334, 43}, {211, 432, 43}, {211, 532, 43}},
    {{81, 234, 43}, {81, 334, 43}, {81, 432, 43}, {81, 532, 43}},
};
// Oscillator 1 then 2: TUNE, SHAPE.
inline constexpr KnobSpot kOscKnobs[2][2] = {
    {{376, 279, 65}, {375, 383, 45}},
    {{567, 279, 65}, {566, 383, 45}},
};
inline constexpr KnobSpot kOscUtilityKnobs[4] = {
    {339, 514, 37}, {428, 514, 37}, {516, 514, 37}, {603, 514, 37}};
inline constexpr KnobSpot kMixerKnobs[4] = {
    {733, 234, 42}, {733, 334, 42}, {733, 433, 42}, {733, 533, 42}};
inline constexpr KnobSpot kFilterKnobs[5] = {
    {947, 272, 83}, {899, 429, 47}, {995, 429, 47}, {884, 533, 43}, {1014, 533, 43}};
inline constexpr KnobSpot kAmpEnvelopeKnobs[4] = {
    {1172, 234, 43}, {1172, 334, 43}, {1172, 433, 43}, {1172, 533, 43}};
inline constexpr KnobSpot kFilterEnvelopeKnobs[4] = {
    {1309, 234, 43}, {1309, 334, 43}, {1309, 433, 43}, {1309, 533, 43}};
inline constexpr KnobSpot kDelayKnobs[5] = {
    {1451, 225, 40}, {1451, 311, 40}, {1451, 398, 40}, {1451, 483, 40}, {1451, 565, 40}};
inline constexpr KnobSpot kTempoKnob = {79, 730, 48};
// The tempo knob's range in BPM: its lowest tempo and the span above it.
inline constexpr float kMinimumTempo = 30.0f;
inline constexpr float kTempoSpan = 270.0f;

inline constexpr const char* kLfoLabels[4] = {"AMOUNT", "SHAPE", "RATE", "DEST"};
inline constexpr const char* kOscLabels[2] = {"TUNE", "SHAPE"};
inline constexpr const char* kUtilityLabels[4] = {"NOISE", "PULSE", "SYNC", "X-MOD"};
inline constexpr const char* kMixerLabels[4] = {"OSC 1", "OSC 2", "NOISE", "MASTER"};
inline constexpr const char* kFilterLabels[5] = {"CUTOFF", "RES", "ENV AMT", "TRACK", "DRIVE"};
inline constexpr const char* kEnvelopeLabels[4] = {"ATK", "DEC", "SUS", "REL"};
inline constexpr const char* kDelayLabels[5] = {"FDBK", "TIME", "MIX", "MOD", "STEREO"};

// The faces of the header buttons (PATCH, MIDI, SAVE, LOAD, EXPORT) and of the transport buttons
// (RUN, REC, CLEAR, LEN) as drawn.
inline constexpr SDL_Rect kHeaderButtonFaces[5] = {{986, 29, 72, 95},
                                                   {1083, 29, 72, 95},
                                                   {1178, 29, 72, 95},
                                                   {1271, 29, 72, 95},
                                                   {1367, 29, 75, 95}};
inline constexpr SDL_Rect kTransportButtonFaces[4] = {
    {137, 684, 57, 93}, {198, 684, 57, 93}, {252, 684, 65, 93}, {317, 684, 57, 93}};

// The sequencer screen: 16 step columns from x 451, each 1012 / 16 pixels wide.
inline constexpr SDL_Rect kSequencerScreen = {438, 663, 1038, 134};
inline constexpr int kStepColumnsLeft = 451;
inline constexpr int kStepColumnsWidth = 1012;

}  // namespace panel
