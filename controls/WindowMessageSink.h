#pragma once

#include "controls/MessageSink.h"
#include "platform/WindowSystem.h"

// Shows a field's messages as error message boxes of a window system. The
// window system must outlive the sink.
class TWindowMessageSink : public TMessageSink {
 public:
  explicit TWindowMessageSink(TWindowSystem& windows, QLString caption = QLString())
      : windows_(windows), caption_(std::move(caption)) {}

  void ShowMessage(const QLString& text) override { windows_.MessageBox(text, caption_, MB_OK | MB_ICONERROR); }

 private:
  TWindowSystem& windows_;
  QLString caption_;
};
