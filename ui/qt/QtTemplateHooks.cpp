#include "ui/qt/QtTemplateHooks.h"

#include "business/TBaseTemplateFrm.h"
#include "business/TemplateMessages.h"

TQLFormRoot& TQtTemplateHooks::Root() { return window_.Root(); }
QLString TQtTemplateHooks::Caption() { return window_.Caption(); }
int TQtTemplateHooks::Width() { return window_.Width; }
int TQtTemplateHooks::Height() { return window_.Height; }
bool TQtTemplateHooks::Borderless() { return window_.Borderless; }
TQLControl* TQtTemplateHooks::ActiveControl() { return window_.ActiveControl(); }
bool TQtTemplateHooks::FocusControl(TQLControl& control) { return window_.FocusControl(control); }
bool TQtTemplateHooks::KeyDown(int key, bool ctrl) { return window_.KeyDown(key, ctrl); }
// As the host asks a window to close (1425): the window's own message
// handler decides, in the module's code, whatever image this runs in.
void TQtTemplateHooks::CloseRequested() { window_.WndProc(kMsgCloseShowModalForm, 0, 0); }

void TQtTemplateHooks::Resized(int width, int height) {
  if (width != window_.Width || height != window_.Height) window_.Resize(width, height);
}

// As the platform reports an activation by the keyboard (WA_ACTIVE).
void TQtTemplateHooks::Activated() { window_.Activate(true, false, 1, 0); }

std::unique_ptr<TQtWindowHooks> BindTemplateWindow(TWindowModel& window) {
  auto* frm = dynamic_cast<TBaseTemplateFrm*>(&window);
  if (frm == nullptr) return nullptr;
  return std::make_unique<TQtTemplateHooks>(*frm);
}
