#pragma once

#include <cstdint>

#include "core/QLString.h"

// Messages between the module and the host's main window. The main window is
// the handle the host registers under "MainForm.Handle"; messages travel
// through the system command library (ordinal 20), so any host that keeps
// that contract receives them, whatever its window toolkit.
inline constexpr unsigned kMsgAsyncResult = 1229;    // host -> module window: asynchronous result
inline constexpr unsigned kMsgFormInited = 1325;     // "WM_INITEDFORM": window handle, 1 modal / 0 not
inline constexpr unsigned kMsgHostText = 1328;       // "WM_SENDMSG": 0, a text for the host
inline constexpr unsigned kMsgFormCaption = 1332;    // window handle, its caption
inline constexpr unsigned kMsgLoadLibrary = 1335;    // 0, the name of a library to load

// The host's main window, or null when none is registered (or the module is
// not initialised).
void* MainFormHandle();

// A blocking send to the host's main window; the host's answer, or 0 when
// there is no main window or nobody receives the message. A text parameter
// is passed as the address of a zero-terminated GBK text that lives until
// the call returns.
intptr_t SendHostMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t SendHostText(unsigned message, uintptr_t wParam, const QLString& text);
