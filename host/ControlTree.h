#pragma once

#include "core/QLString.h"

class TBaseTemplateFrm;
class TQLControl;
class TQLFormRoot;
class TWindowModel;

// What a host needs to reach the controls of a window the window system
// shows: the module's windows (TBaseTemplateFrm, exported by
// libKVPayment.so) and the common module's dialogs (TCommonDialogWindow).
// Shared by the scripted driver and a GUI renderer.

// The module window behind `window`, or nullptr (a dialog, a file dialog).
TBaseTemplateFrm* TemplateWindowOf(TWindowModel& window);
// The root of the window's control tree; nullptr for a model without one
// (a file dialog).
TQLFormRoot* ControlTreeOf(TWindowModel& window);
// The control named `name` in the window, or nullptr.
TQLControl* FindWindowControl(TWindowModel& window, const QLString& name);
