#pragma once

#include "controls/Form.h"
#include "platform/WindowModel.h"
#include "platform/WindowSystem.h"

// A dialog of the common module: a window model whose controls form a
// control tree (controls/), shown modally through the window system the
// host lent. A renderer (Qt) or the scripted driver finds its controls
// through Root(), as it does a module window's; hosts recognise the dialog
// by this class. Everything is inline, so that both sides of the library
// boundary know the class from this header alone.
class TCommonDialogWindow : public TWindowModel {
 public:
  TCommonDialogWindow(QLString className, QLString caption) : className_(std::move(className)) {
    root_.SetCaption(caption);
    root_.OnModalResult = [this](int result) { EndModal(result); };
  }

  QLString ClassName() const override { return className_; }
  QLString Caption() const override { return root_.Caption(); }
  TQLFormRoot& Root() { return root_; }

  // Shows the dialog and returns once it is closed: the result a button or
  // EndModal set, else the window system's (IDCANCEL when the operator
  // closed it).
  int ShowModal() {
    result_ = 0;
    showing_ = true;
    int result = WindowSystem().ShowWindow(*this, true);
    showing_ = false;
    return result_ != 0 ? result_ : result;
  }
  // Ends the modal run with `result` (IDOK, IDCANCEL).
  void EndModal(int result) {
    if (result == 0) return;
    result_ = result;
    if (showing_) WindowSystem().CloseWindow(*this);
  }

 protected:
  TQLFormRoot root_;

 private:
  QLString className_;
  int result_ = 0;
  bool showing_ = false;
};
