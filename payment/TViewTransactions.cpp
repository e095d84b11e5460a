/*
 * Shows the amounts entered on one account by currency and state, with the account's available
 * balance and its last update in the tip line. The window, registered under its class name, gets
 * the account as its factory string; InitFormData runs the single query, which asks APMNYQRY for
 * every page with the packet QueryPacket builds, translates the code columns for the list and
 * picks the balance record out of the same reply.
 */
#include "payment/TViewTransactions.h"

#include "business/CodeNames.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "core/TException.h"
#include "format/AmountFormat.h"
#include "format/DateFormat.h"
#include "session/WindowFactory.h"

namespace {

const TWindowClassRegistration kRegistration("TViewTransactions", [](const QLString& account) {
  return std::make_unique<TViewTransactions>(account);
});

// The account's balance record: the reply's own section, or the first
// business record where the server puts it there.
QLProperty BalanceOf(const QLIniPlus& reply) {
  // The balance section is searched first, then the business records; the first record carrying
  // AVLBAL wins, and none yields an empty record, so the tip shows an empty balance and time.
  for (const char* section : {"APMNYQRYZ", "APPAYINFZ"})
    for (const QLProperty& record : reply.GetSection(section))
      if (!record.GetValue("AVLBAL").empty()) return record;
  return QLProperty();
}

}  // namespace

// Trimmed so that the emptiness test in Query and the length test in QueryPacket see no
// surrounding blanks.
TViewTransactions::TViewTransactions(const QLString& account) : account_(account.Trim()) {
  SetCaption("查看已经办业务");
  Width = 480;
  Height = 360;
  lvResult.SetColumns("C_CCYNBR; C_OPTSTU; TRSAMT", {"币种", "业务状态", "金额"});
  lvResult.SetSummary("TRSAMT", "C_CCYNBR");
  Root().Add(lvResult);
  Root().Add(lblTip);
  Root().Add(btnExit);
  btnExit.OnClick = [this](TQLButton&) { Close(); };
}

QLIniPlus TViewTransactions::QueryPacket() const {
  QLIniPlus packet;
  // A full account number goes as BACNBR, a short one as the account's
  // own number.
  packet.SetValue("APMNYQRYX", account_.size() > 8 ? "BACNBR" : "ACTNBR", account_);
  return packet;
}

void TViewTransactions::InitFormData() { Query(); }

void TViewTransactions::Query() {
  // No account, no request: the list and the tip stay empty.
  if (account_.empty()) return;
  StatusBar.SetPanelText(1, MessageWords("APPUB47"));
  QLIniPlus reply;
  try {
    CommQueryAll("APMNYQRY", QueryPacket(), reply, "APCONTRSY");
  } catch (const TException& e) {
    StatusBar.SetPanelText(1, QLString());
    ShowErrorText(e.Message);
    return;
  }
  StatusBar.SetPanelText(1, QLString());
  QLPropertyVector records = reply.GetSection("APPAYINFZ");
  // The translations add the C_ columns the list shows, beside the raw codes.
  TranslateCodes(records, "CCYNBR", "C_CCYNBR", QLString(), cnCurrency);
  TranslateCodes(records, "OPTSTU", "C_OPTSTU", "APOPTSTU", cnSysParam);
  lvResult.SetRows(records);
  const QLProperty balance = BalanceOf(reply);
  const QLString updated = DisplayDate(PlainDate(balance.GetValue("LUPDAT")), true) + " " + balance.GetValue("LUPTIM");
  lblTip.SetCaption(MessageWords("APVTR01  ;" + account_ + " ;" + CurrencyToStrF(balance.GetValue("AVLBAL")) + " ;" +
                                 QLString(updated).Trim()));
  // The message comes after the list and the tip are updated, so the balance shows even when
  // nothing was entered.
  if (records.empty()) ShowInfoText("APPUB48");
}
