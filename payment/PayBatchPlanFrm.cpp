/*
 * The modal chooser of a budget item. The constructor lays out the list and the buttons and makes
 * OK and a double-click both run btnOKClick; LoadItems must be called before showing, to fill the
 * list either from the system parameter table or from the customer's plans; btnOKClick copies the
 * chosen row's plan keys into the selection and ends with IDOK.
 */
#include "payment/PayBatchPlanFrm.h"

#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/QLIniPlus.h"

TPayBatchPlanFrm::TPayBatchPlanFrm() {
  SetCaption("选择预算项");
  Width = 600;
  Height = 400;
  Root().Add(lvPlan);
  Root().Add(btnOK);
  Root().Add(btnCancel);
  lvPlan.Title = "选择预算项";
  lvPlan.SetColumns("ITMNBR; ITMNAM; PLNNBR; PLCNAM", {"预算项编号", "预算项名称", "计划编号", "上级计划包"});
  btnOK.OnClick = [this](TQLButton&) { btnOKClick(); };
  btnCancel.OnClick = [this](TQLButton&) { SetModalResult(IDCANCEL); };
  lvPlan.OnDblClick = [this](TQLListView&) { btnOKClick(); };
}

void TPayBatchPlanFrm::LoadItems() {
  QLPropertyVector items;
  TSysParamSource& params = ModuleSysParamSource();
  // Items from the parameter table carry only ITMNBR and ITMNAM, so PLNNBR, PLCNBR and PLCNAM of
  // the selection are empty.
  if (params.SysParamValue("APCAPPLN", "PLANTYPE").Trim() == "0") {
    for (const QLProperty& param : params.SysParamAll("APOTHPLN")) {
      QLProperty item;
      item["ITMNBR"] = param.GetValue("PamPamSub");
      item["ITMNAM"] = QLString(param.GetValue("PamPamNam") + param.GetValue("PamPamExt")).Trim();
      items.push_back(std::move(item));
    }
  } else {
    QLIniPlus request;
    // Without a customer, CLTNBR is left out of the request.
    if (!Customer.empty()) request.SetValue("PLCUIQRYI", "CLTNBR", Customer);
    request.SetValue("PLCUIQRYI", "ITMDIR", "1");
    for (QLProperty item : ModuleQLCom().CommString("PLCUIQRY", request, kQLComExchangeMode).GetSection("PLPLNPARY")) {
      // A plan without a parent package name shows its own plan name in that column.
      if (item.GetValue("PLCNAM").empty()) item["PLCNAM"] = item.GetValue("PLNNAM");
      items.push_back(std::move(item));
    }
  }
  lvPlan.SetRows(items);
}

void TPayBatchPlanFrm::btnOKClick() {
  const int row = lvPlan.ItemIndex();
  if (row < 0) {
    ShowInfoText("请选择一条记录");
    return;
  }
  const QLProperty& item = lvPlan.Row(row);
  // The selection always holds all five keys; keys the row lacks are empty.
  selected_.clear();
  for (const char* key : {"PLNNBR", "ITMNBR", "ITMNAM", "PLCNBR", "PLCNAM"}) selected_[key] = item.GetValue(key);
  SetModalResult(IDOK);
}
