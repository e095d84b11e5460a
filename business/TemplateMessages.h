#pragma once

#include "session/HostWindow.h"

// The window messages between a module window and the host's main window,
// each the platform's first user message (1024) plus an offset. The host
// sends 1229, 1425 and 1426 to a module window; all others go to the host.
inline constexpr unsigned kMsgShowSubWindow = 1225;       // window object, 0: a non-modal window is shown
inline constexpr unsigned kMsgCloseSubWindow = 1226;      // "WM_CLOSESUBWINDOW": window object, 0
inline constexpr unsigned kMsgFormCreated = 1326;         // window handle, 0
inline constexpr unsigned kMsgCloseForm = 1327;           // "WM_CLOSEFORM": window handle, 1 modal / 0 not
inline constexpr unsigned kMsgShowForm = 1330;            // "WM_SHOWFORM": window handle, 1 modal / 0 not
inline constexpr unsigned kMsgFormMouseWheel = 1331;      // "WM_FORMMOUSEWHEEL": the wheel message's parameters
inline constexpr unsigned kMsgChangeSize = 1333;          // "WM_CHANGESIZE": the size message's parameters
inline constexpr unsigned kMsgFormActivate = 1344;        // "WM_ACTIVATE 320": the activation's parameters
inline constexpr unsigned kMsgCloseShowModalForm = 1425;  // "WM_CLOSESHOWMODALFORM", from the host
inline constexpr unsigned kMsgRefresh = 1426;             // "WM_REFRESH", from the host

// How often 1325 goes out after a window's initialisation.
inline constexpr int kFormInitedRepeat = 10;
// The one-shot initialisation timer of every window, in milliseconds.
inline constexpr unsigned kInitTimerIntervalMs = 50;
