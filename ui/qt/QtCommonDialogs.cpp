#include "ui/qt/QtCommonDialogs.h"

#include "platform/WindowModel.h"

#include "hostlibs/common/CommonDialogWindow.h"

namespace {

class TCommonDialogHooks : public TQtRootHooks {
 public:
  explicit TCommonDialogHooks(TCommonDialogWindow& dialog)
      : TQtRootHooks(dialog.Root(), dialog.Caption(), [&dialog] { dialog.EndModal(IDCANCEL); }), dialog_(dialog) {}

  QLString Caption() override { return dialog_.Caption(); }
  // The column choice is a short list; the selections show a criteria row
  // and a list of several columns.
  int Width() override { return dialog_.ClassName() == "TColumnsDlg" ? 360 : 720; }
  int Height() override { return dialog_.ClassName() == "TColumnsDlg" ? 420 : 480; }

 private:
  TCommonDialogWindow& dialog_;
};

}  // namespace

std::unique_ptr<TQtWindowHooks> BindCommonDialog(TWindowModel& window) {
  auto* dialog = dynamic_cast<TCommonDialogWindow*>(&window);
  if (dialog == nullptr) return nullptr;
  return std::make_unique<TCommonDialogHooks>(*dialog);
}
