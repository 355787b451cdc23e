// The panel component's names as the program's front end uses them, unqualified, in namespace app.
#pragma once

#include "panel/frame_snapshot.h"
#include "panel/note_name.h"
#include "panel/palette.h"
#include "panel/panel_cache.h"
#include "panel/panel_geometry.h"
#include "panel/scaled_canvas.h"
#include "panel/text.h"
#include "panel/widgets.h"

namespace app {

// The canvas and the controls on it.
using panel::kAmpEnvelopeKnobs;
using panel::kCanvasHeight;
using panel::kCanvasWidth;
using panel::kDelayKnobs;
using panel::kDelayLabels;
using panel::kEnvelopeLabels;
using panel::kFilterEnvelopeKnobs;
using panel::kFilterKnobs;
using panel::kFilterLabels;
using panel::kLfoKnobs;
using panel::kLfoLabels;
using panel::kMinimumTempo;
using panel::kMixerKnobs;
using panel::kMixerLabels;
using panel::KnobSpot;
using panel::kOscKnobs;
using panel::kOscLabels;
using panel::kOscUtilityKnobs;
using panel::kSequencerScreen;
using panel::kStepColumnsLeft;
using panel::kStepColumnsWidth;
using panel::kTempoKnob;
using panel::kTempoSpan;
using panel::kUtilityLabels;

// Colours.
using panel::kAmber;
using panel::kCyan;
using panel::kDim;
using panel::kOrange;
using panel::kPink;
using panel::withAlpha;

// Lettering and drawing primitives.
using panel::clearStyledTextCache;
using panel::drawCircle;
using panel::drawLine;
using panel::drawProceduralKnob;
using panel::drawReadableText;
using panel::drawStyledText;
using panel::drawText;
using panel::fillRect;
using panel::glyphRow;
using panel::glyphScale;
using panel::knobAngle;
using panel::noteName;
using panel::setDrawColour;
using panel::StyledFont;
using panel::styledTextCacheSize;
using panel::styledTextWidth;
using panel::textWidth;

// The panel cache, the scaled canvas and the frame snapshot.
using panel::FixedLayerLook;
using panel::FrameSnapshot;
using panel::PanelCache;
using panel::PanelLayer;
using panel::ScaledCanvas;

}  // namespace app
