#pragma once

#include "platform/window/Window.h"

#include <memory>

namespace zelkor9 {

// The window system of the program: GTK 3, on X11 wherever it can (the skinned windows and
// popups sit at exact screen positions, which only X11 allows; on a Wayland desktop this
// runs through XWayland).
//
// - Dialogs are undecorated GtkWindows, popups GTK_WINDOW_POPUP windows; each holds a
//   drawing area that shows the window's buffer, with edit boxes (GtkEntry) laid over it in
//   a GtkOverlay and styled by CSS.
// - While a popup is shown (or a window holds the capture) the pointer is grabbed with owner
//   events, so presses outside the program's windows reach it and dismiss popups as the
//   interface promises.
// - The desktop's double-click time and distance apply; GDK's own double-click events are
//   ignored (the shared routing makes double clicks as window messages do).
// - BeginMoveDrag hands the drag to the window manager (or to GDK without one).
// - Opacity needs a compositing desktop to show.
// - Without a window manager (a bare X server) focus follows the pointer, so dialogs gain
//   and lose activation as the pointer crosses them, and Minimize has no visible effect.
//
// Creating it initialises GTK the first time (X11 backend first, GDK's OpenGL probe off,
// window scale 1 since the program scales itself). `loop` must run the default GLib main
// context, where GTK delivers its events (GLibEventLoop does by default). Returns nullptr
// when no display can be opened.
//
// UI thread only: the thread that created it, which must be the loop's thread.
std::unique_ptr<WindowSystem> CreateGtkWindowSystem(EventLoop& loop);

} // namespace zelkor9
