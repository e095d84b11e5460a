#include "payment/TPaymentFrm.h"

#include "module/WindowFactory.h"

namespace {

const TWindowClassRegistration kRegistration("TPaymentFrm",
                                             [](const QLString&) { return std::make_unique<TPaymentFrm>(); });

}  // namespace

TPaymentFrm::TPaymentFrm() { SetCaption("支付经办"); }

void TPaymentFrm::SetOpener(TPaymentMode mode, QLHandle opener, const QLProperty& record) {
  mode_ = mode;
  opener_ = opener;
  openerRecord_ = record;
}
