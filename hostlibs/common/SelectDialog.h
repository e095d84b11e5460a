#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "core/QLProperty.h"
#include "core/QLPropertyVector.h"
#include "core/QLStringVector.h"
#include "hostlibs/common/CommonDialogWindow.h"

// The common module's selection dialog: criteria fields, a query button,
// the list of what the server found, and OK / Cancel. The operator narrows
// the criteria, queries, selects a row and confirms; OK without a selected
// row asks for one. Every selection command (account, client, inner
// account, bank parameter, branch) is this dialog with its own fields,
// columns and query.
//
// Controls: one edit per criterion (its name given by the command,
// "edCLTNBR" ...), btnQuery "查询[&Q]", lvList, btnOK "确定[&O]",
// btnCancel "取消[&C]". A double-click on a row confirms it.
class TSelectDialog : public TCommonDialogWindow {
 public:
  struct TCriterion {
    const char* Name;     // the edit's name ("edCLTNBR")
    const char* Caption;  // its label
    const char* Key;      // the request key it fills
    int MaxLength;
  };
  // Runs the query for the criteria as they stand; raises TException (a
  // server error) which the dialog shows.
  using TQuery = std::function<QLPropertyVector(const QLProperty& criteria)>;
  // Shows one message to the operator (errors of the query, "select a row").
  using TNotice = std::function<void(const QLString& text)>;

  TSelectDialog(QLString className, QLString caption, const std::vector<TCriterion>& criteria,
                const QLString& columnKeys, const QLStringVector& columnCaptions, TQuery query, TNotice notice);

  // Fills the criteria and keeps them from being changed when `readOnly`.
  void SetCriteria(const QLProperty& values, bool readOnly);
  QLProperty Criteria() const;
  // Runs the query now (as the query button does).
  void Query();
  // The record of the confirmed row, once OK was given.
  const QLProperty& Chosen() const { return chosen_; }

  TQLPanel pnlCriteria{"pnlCriteria"};
  TQLButton btnQuery{"btnQuery", "查询[&Q]"};
  TQLListView lvList{"lvList"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
  TQLButton btnCancel{"btnCancel", "取消[&C]"};

 private:
  void Confirm();

  std::vector<TCriterion> criteria_;
  std::vector<std::unique_ptr<TQLEdit>> edits_;
  TQuery query_;
  TNotice notice_;
  QLProperty chosen_;
};
