#pragma once

#include <QString>
#include <functional>

#include "core/QLString.h"

class TQLControl;
class TQLFormRoot;

// What a rendered window needs of its window beyond the control tree: the
// focus as the window tracks it (a typed field may refuse to let it go), the
// keys the window turns into focus moves, its size and frame, and what
// happens when the operator closes it. The Qt window system makes one per
// window it shows (TQtTemplateHooks for the module's windows); a control
// tree without a window around it uses TQtRootHooks.
class TQtWindowHooks {
 public:
  virtual ~TQtWindowHooks() = default;

  virtual TQLFormRoot& Root() = 0;
  virtual QLString Caption() = 0;
  // The size the window asks for, in pixels; 0 lets the layout decide.
  virtual int Width() { return 0; }
  virtual int Height() { return 0; }
  // True when the host embeds the window without a frame.
  virtual bool Borderless() { return false; }

  // The control that has the focus as the window sees it, or nullptr.
  virtual TQLControl* ActiveControl() = 0;
  // Moves the focus; false when the control that has it refuses to let it
  // go, or `control` cannot take it.
  virtual bool FocusControl(TQLControl& control) = 0;
  // A key (Windows key number: Enter, Up, Down, F5, or a letter with Ctrl)
  // the focused control did not use; true when the window used it.
  virtual bool KeyDown(int key, bool ctrl) { return false; }

  // The operator asks to close the window (its frame's close button, or
  // Escape in a dialog). The window decides; it closes through the window
  // system when it agrees.
  virtual void CloseRequested() = 0;
  // The window got a new size, or became the active one.
  virtual void Resized(int width, int height) {}
  virtual void Activated() {}
};

// Hooks for a control tree with no window model around it (a dialog built
// on a bare TQLFormRoot): the focus is tracked here with the controls' own
// enter and exit, and closing calls `onClose`.
class TQtRootHooks : public TQtWindowHooks {
 public:
  TQtRootHooks(TQLFormRoot& root, QLString caption, std::function<void()> onClose = {})
      : root_(root), caption_(std::move(caption)), onClose_(std::move(onClose)) {}

  TQLFormRoot& Root() override { return root_; }
  QLString Caption() override { return caption_; }
  TQLControl* ActiveControl() override { return active_; }
  bool FocusControl(TQLControl& control) override;
  void CloseRequested() override {
    if (onClose_) onClose_();
  }

 private:
  TQLFormRoot& root_;
  QLString caption_;
  std::function<void()> onClose_;
  TQLControl* active_ = nullptr;
};
