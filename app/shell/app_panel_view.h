// The panel as the program shows it: the view of the application's state the painter draws from,
// the skin images it loaded, and the snapshot the frame pacer compares.
#pragma once

#include "panel/frame_snapshot.h"
#include "panel/panel_painter.h"
#include "panel/panel_view.h"

namespace app {

class VaApp;

// The frame the application would draw now, from the engine view read last and the state only
// the UI thread changes (so no lock is needed). The load page's saved name is filled in only when
// already read.
panel::PanelView panelView(const VaApp& app);
// The same, having read the saved name of the slot first when the load page shows it.
panel::PanelView panelViewReadingSlot(VaApp& app);
panel::PanelSkin panelSkin(const VaApp& app);
// The view an input event lands on: as panelView, with the engine's values as they are now rather
// than as last drawn. Called with the app mutex held.
panel::PanelView livePanelView(const VaApp& app);

// The snapshot of the frame the application would draw now, taken after readEngineView.
panel::FrameSnapshot takeFrameSnapshot(const VaApp& app);

}  // namespace app
