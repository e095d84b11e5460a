#pragma once

#include "business/TTemplateFrm.h"
#include "core/QLProperty.h"
#include "payment/PaymentMessages.h"

// The single payment window ("支付经办", menu command 1). The batch window
// opens it to add rows (BatchAdd) or to change one (BatchEdit), the query
// window to change a stored business (Change).
class KV_EXPORT TPaymentFrm : public TTemplateFrm {
 public:
  TPaymentFrm();
  QLString ClassName() const override { return "TPaymentFrm"; }

  // Called by an opener before the window is shown. `opener` receives
  // WM_PAYMENT_RECORD_ADDED / WM_PAYMENT_RECORD_CHANGED in the batch modes;
  // `record` fills the fields in the modes Change and BatchEdit.
  void SetOpener(TPaymentMode mode, QLHandle opener, const QLProperty& record = QLProperty());
  TPaymentMode Mode() const { return mode_; }

 private:
  TPaymentMode mode_ = TPaymentMode::Entry;
  QLHandle opener_ = nullptr;
  QLProperty openerRecord_;
};
