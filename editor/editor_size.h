// The sizes the editor's window asks its host for, for the plugin shells' size negotiation: one
// that suits the screen at opening (the panel at a whole multiple where that fits, which draws
// sharpest; twice the panel or more on a dense screen), and, for a host that offers a size, the
// nearest with the panel's aspect. The editor draws crisply at any size (panel/scaled_canvas.h);
// these only choose the best of them.
#pragma once

namespace editor {

struct EditorSize {
    int width = 0;
    int height = 0;
    bool operator==(const EditorSize&) const = default;
};

// For a screen of that size and desktop scale (panel/desktop_scale.h): the largest whole multiple
// of the panel (from 2 up on a dense screen) that leaves room for the host's window around it
// (takes at most 90 % of the screen's width and 85 % of its height); where even the panel at 1 to
// 1 would take more, three quarters of it, then half of it, then as large as that room allows.
EditorSize openingEditorSize(int screenWidth, int screenHeight, float desktopScale);

// openingEditorSize for the screen the editor opens on, asked of the X server on a connection of
// its own (its size, Xft.dpi, its size in millimetres) and of GDK_SCALE and QT_SCALE_FACTOR; three
// quarters of the panel when no server answers.
EditorSize preferredEditorSize();

// The size nearest to a host's offer that keeps the panel's aspect (the offer's tighter side
// decides), never below the editor's smallest.
EditorSize aspectFittedSize(int width, int height);

}  // namespace editor
