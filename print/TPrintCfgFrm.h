#pragma once

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/ListView.h"
#include "print/PrintConfig.h"

// The overprint configuration ("套打格式设置"): which layout of the print
// library prints each voucher type, for a bank type and a currency or for
// any. The operator adds, changes and deletes configurations, exports them
// to a file and imports them from one, and prints a fixed sample voucher
// with a layout to try it. "确定" keeps the list in the configuration file
// (TPrintConfig), "取消" and "退出" leave the file as it was.
class TPrintCfgFrm : public TTemplateFrm {
 public:
  TPrintCfgFrm();
  QLString ClassName() const override { return "TPrintCfgFrm"; }

  TQLListView lvPrintCfg{"lvPrintCfg"};
  TQLPanel pnlEdit{"pnlEdit"};
  TQLComboBox cbxType{"cbxType", "凭证类型:"};
  TQLComboBox cbxBank{"cbxBank", "银行:"};
  TQLComboBox cbxCcy{"cbxCcy", "币种:"};
  TQLComboBox cbxPrintTyp{"cbxPrintTyp", "打印格式:"};
  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnAdd{"btnAdd", "增加"};
  TQLButton btnModify{"btnModify", "修改"};
  TQLButton btnDelete{"btnDelete", "删除"};
  TQLButton btnExport{"btnExport", "导出"};
  TQLButton btnImport{"btnImport", "导入"};
  TQLButton btnPrint{"btnPrint", "打印测试"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
  TQLButton btnCancel{"btnCancel", "取消[&C]"};
  TQLButton btnExit{"btnExit", "退出"};

  void cbxTypeChange();
  void lvPrintCfgSelectItem(int row);
  void btnAddClick();
  void btnModifyClick();
  void btnDeleteClick();
  void btnExportClick();
  void btnImportClick();
  void btnPrintClick();
  void btnOKClick();

  // The configuration as the window holds it (tests).
  const TPrintConfig& Config() const { return config_; }
  // The configuration file the window reads and keeps; the module's own
  // unless a caller set another.
  void SetConfigPath(const QLString& path) { path_ = path; }

 protected:
  void InitFormData() override;

 private:
  // The record of the fields, with the names of their codes.
  QLProperty EditedRecord() const;
  void ShowList();
  // Adds or, at `index`, replaces the edited record; false when refused.
  bool PutEdited(int index);

  TPrintConfig config_;
  QLString path_;
};
