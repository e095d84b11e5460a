#pragma once

#include <functional>

#include "business/RecordBinding.h"
#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "core/QLIniPlus.h"

// The out-account search ("账号查询帮助"): the operator narrows the
// company's bank accounts by client, name, bank type, account type,
// currency, number and state, queries the server ("ACQRYACT", all pages)
// and chooses one account. Opened modally by a window that needs an
// account; choosing ends the run with IDOK and Selected() holds the record.
class TSearchOutAccFrm : public TTemplateFrm {
 public:
  TSearchOutAccFrm();
  QLString ClassName() const override { return "TSearchOutAccFrm"; }

  // The usage code the query is made under (SYCOMSRCX USECOD).
  QLString UseCode;
  // The chosen account's record (empty until one is chosen).
  const QLProperty& Selected() const { return selected_; }
  // Called with the chosen record, for a caller that shows the window
  // without waiting.
  std::function<void(const QLProperty&)> OnChoose;

  TQLPanel pnlQuery{"pnlQuery"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号"};
  TQLEdit edACTNAM{"edACTNAM", "账户名称"};
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型"};
  TQLComboBox cbxBACTYP{"cbxBACTYP", "账户性质"};
  TQLComboBox cbxCCYNBR{"cbxCCYNBR", "币种"};
  TQLEdit edBACNBR{"edBACNBR", "账号"};
  TQLComboBox cbxSTSCOD{"cbxSTSCOD", "账户状态"};
  TQLButton btnQuery{"btnQuery", "查询[&Q]"};
  TQLButton btnSelect{"btnSelect", "选择[&S]"};
  TQLButton btnExit{"btnExit", "退出[&X]"};
  TQLListView lvResult{"lvResult"};

  void btnQueryClick();
  void btnSelectClick();
  void btnExitClick();
  void lvResultSelectItem(int row);
  void lvResultDblClick();

  // The request of the first page, from the criteria as they stand.
  QLIniPlus BuildQuery() const;
  // Every page of the search; each record with its display names.
  QLPropertyVector RunQuery() const;

 protected:
  void InitFormData() override;

 private:
  void LoadAccountTypes();

  TRecordBinding criteria_{pnlQuery};
  QLProperty selected_;
};
