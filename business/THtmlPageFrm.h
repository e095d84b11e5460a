#pragma once

#include "business/TBaseTemplateFrm.h"
#include "controls/Button.h"
#include "controls/HtmlView.h"

// A page of HTML in a window of its own (a help page), shown modally until
// the operator closes it.
class THtmlPageFrm : public TBaseTemplateFrm {
 public:
  THtmlPageFrm(const QLString& caption = QLString(), const QLString& html = QLString());
  QLString ClassName() const override { return "THtmlPageFrm"; }

  TQLHtmlView webPage{"webPage"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
};
