#pragma once

#include "core/QLString.h"

// The toolkit-free base of everything the window system shows: business
// windows and dialogs are models of their controls; a renderer (headless or
// Qt) presents them. Business windows grow from this through the form
// template.
class TWindowModel {
 public:
  TWindowModel() = default;
  TWindowModel(const TWindowModel&) = delete;
  TWindowModel& operator=(const TWindowModel&) = delete;
  // Tells the current window system, so that it never keeps a model that
  // is gone.
  virtual ~TWindowModel();

  // The class name the system gives the window ("TPaymentFrm").
  virtual QLString ClassName() const = 0;
  // The title shown in the caption bar; empty when the window has none.
  virtual QLString Caption() const { return QLString(); }

  // Shows the window without waiting, as the module does for a window a
  // menu command opened. Windows with a life cycle of their own (creation
  // and show events, messages to the host) run it here; the default hands
  // the model to the window system as it is.
  virtual void Open();
};
