#pragma once

#include "controls/Control.h"

// A page of HTML the operator reads: a help page, the detail of a business.
// The window fills it from a format file (business/HtmlPage.h); a renderer
// shows the page (Qt: a text browser, no web engine), and Text() is its
// readable text for views that cannot show HTML. The page is in the
// operator's character set, like every other text of a window.
class KV_EXPORT TQLHtmlView : public TQLControl {
 public:
  explicit TQLHtmlView(QLString name = QLString(), QLString caption = QLString());
  QLString ClassName() const override { return "TQLHtmlView"; }

  const QLString& Html() const { return html_; }
  void SetHtml(const QLString& html);
  // The page as lines of text (CR LF), tags dropped.
  QLString Text() const override;
  void Clear() { SetHtml(QLString()); }

 private:
  QLString html_;
};
