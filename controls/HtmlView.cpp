/*
 * Holds the page's HTML, notifying Text only on a real change, and derives the readable text from
 * it on each call through HtmlToText.
 */
#include "controls/HtmlView.h"

#include "core/HtmlText.h"

TQLHtmlView::TQLHtmlView(QLString name, QLString caption) : TQLControl(TControlKind::HtmlView, std::move(name)) {
  if (!caption.empty()) SetCaption(caption);
}

void TQLHtmlView::SetHtml(const QLString& html) {
  if (html_ == html) return;
  html_ = html;
  Notify(TControlProperty::Text);
}

QLString TQLHtmlView::Text() const { return HtmlToText(html_); }
