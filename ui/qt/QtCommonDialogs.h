#pragma once

#include <memory>

#include "ui/qt/QtWindowHooks.h"

class TWindowModel;

// The common module's dialogs (account, client, inner account, bank
// parameter and branch selection, column choice) on screen. They are
// window models of the common module (hostlibs/common/CommonDialogWindow.h)
// with the same controls and queries whether the scripted driver or Qt
// shows them; here they get the generic renderer, a size that suits each,
// and their frame's close button cancels them.
//
// The binder of the Qt window system for them: hooks for such a dialog,
// nullptr for any other model (and for every model when the common module
// is not part of the build).
std::unique_ptr<TQtWindowHooks> BindCommonDialog(TWindowModel& window);
