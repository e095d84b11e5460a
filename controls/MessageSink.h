#pragma once

#include "core/QLString.h"

// Where a control sends what the operator must see, such as the message of a
// failed check on leaving a field. The window system implements it with a
// message box; tests record the texts.
class TMessageSink {
 public:
  virtual ~TMessageSink() = default;
  // Shows `text` (GBK, or Big5 for a traditional-Chinese control) as an error
  // message and returns when the operator has dismissed it.
  virtual void ShowMessage(const QLString& text) = 0;
};
