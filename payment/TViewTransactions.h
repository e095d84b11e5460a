#pragma once

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "core/QLIniPlus.h"

// What has been entered on one account ("查看已经办业务"), opened by the
// single payment window's view button for its payer account: the amounts
// by currency and state ("APMNYQRY", every page), and in the tip line the
// account's available balance with the time the bank last updated it.
class TViewTransactions : public TTemplateFrm {
 public:
  explicit TViewTransactions(const QLString& account = QLString());
  QLString ClassName() const override { return "TViewTransactions"; }

  TQLListView lvResult{"lvResult"};
  TQLLabel lblTip{"lblTip"};
  TQLButton btnExit{"btnExit", "退出[&X]"};

  const QLString& Account() const { return account_; }
  // The "APMNYQRY" request for the account.
  QLIniPlus QueryPacket() const;

 protected:
  void InitFormData() override;

 private:
  void Query();

  QLString account_;
};
