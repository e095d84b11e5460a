#include "host/ControlTree.h"

#include "business/TBaseTemplateFrm.h"
#include "hostlibs/common/CommonDialogWindow.h"

TBaseTemplateFrm* TemplateWindowOf(TWindowModel& window) {
  // The module keeps the set of its live windows; a handle it does not
  // know is no window of the module.
  return FindTemplateWindow(static_cast<QLHandle>(&window));
}

TQLFormRoot* ControlTreeOf(TWindowModel& window) {
  if (TBaseTemplateFrm* frm = TemplateWindowOf(window)) return &frm->Root();
  if (auto* dialog = dynamic_cast<TCommonDialogWindow*>(&window)) return &dialog->Root();
  return nullptr;
}

TQLControl* FindWindowControl(TWindowModel& window, const QLString& name) {
  TQLFormRoot* root = ControlTreeOf(window);
  return root != nullptr ? root->Find(name) : nullptr;
}
