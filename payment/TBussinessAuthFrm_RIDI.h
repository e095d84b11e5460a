#pragma once

#include "payment/TBussinessAuthFrm.h"

// The approval window of the insurance customers (customer flag "A"): the
// criteria of the claim (its filing dates, the pay object, the receipt
// return flag), the entry dates captioned as such, and the claim's columns
// after the batch number. Everything else is TBussinessAuthFrm's.
class TBussinessAuthFrm_RIDI : public TBussinessAuthFrm {
 public:
  TBussinessAuthFrm_RIDI();
  QLString ClassName() const override { return "TBussinessAuthFrm_RIDI"; }

  TQLEdit dtBegFd1{"dtBegFd1", "立案日期起"};
  TQLEdit dtEndFd1{"dtEndFd1", "立案日期止"};
  TQLComboBox cbxExpFd2{"cbxExpFd2", "支付对象"};
  TQLComboBox cbxExpFd3{"cbxExpFd3", "回票标志"};

 protected:
  void TranslateRecords(QLPropertyVector& records) const override;
  QLString TranslatedAs() const override { return "TBussinessAuthFrm"; }
};
