#pragma once

#include <memory>

#include "ui/qt/QtWindowHooks.h"

class TBaseTemplateFrm;
class TWindowModel;

// The hooks of a module window: its focus, keyboard navigation, size and
// frame are the window template's (business/TBaseTemplateFrm.h); closing it
// by its frame is what the host's close request (1425) does: a modal window
// ends with the cancel result, any other closes.
class TQtTemplateHooks : public TQtWindowHooks {
 public:
  explicit TQtTemplateHooks(TBaseTemplateFrm& window) : window_(window) {}

  TQLFormRoot& Root() override;
  QLString Caption() override;
  int Width() override;
  int Height() override;
  bool Borderless() override;
  TQLControl* ActiveControl() override;
  bool FocusControl(TQLControl& control) override;
  bool KeyDown(int key, bool ctrl) override;
  void CloseRequested() override;
  void Resized(int width, int height) override;
  void Activated() override;

 private:
  TBaseTemplateFrm& window_;
};

// The binder of the Qt window system for the module's windows: hooks for a
// TBaseTemplateFrm, nullptr for any other model.
std::unique_ptr<TQtWindowHooks> BindTemplateWindow(TWindowModel& window);
