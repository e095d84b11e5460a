#pragma once

#include <vector>

#include "business/ControlInfo.h"
#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"
#include "core/QLStringVector.h"

class TQLCom;
class TQLComboBox;
class TSysParamSource;
class TResultDisplay;

// The small server queries, result displays, control-info rules and detail
// texts that many business windows share. Each query is one exchange:
// a request packet under a transaction code, one reply section read.
// Exchange failures (connection, a server error code) pass through as
// TException unchanged; the errors of a query itself are message codes
// ("APPUB11" ...). A query that raises leaves the caller's outputs as
// they were.
//
// A PublicMethod holds no state of its own; the three reference lists
// (countries, country codes, currencies) are process-wide and filled once.
class PublicMethod {
 public:
  // The module's communication object, system parameters and result
  // display, looked up at each call.
  PublicMethod();
  // Given ones; a null pointer takes the module's. They must outlive this.
  PublicMethod(const TQLCom* com, TSysParamSource* params, TResultDisplay* display);

  // ---- Account and customer queries.

  // "ACQRYACT": an account longer than 8 characters is sent as BACNBR,
  // a shorter one as the short number ACTMNO. `record` receives the whole
  // account record; the result is its display text, the account name
  // followed by " (", the words of "APPUB06", the currency sign and the
  // available balance with separators, and ")". No record: "APPUB11".
  QLString GetAccInfo(const QLString& account, QLProperty& record);
  // "ACBAIQUY": the full account number of an account or short number.
  // An unknown account raises "CIPUB02", or with `quiet` gives "".
  QLString GetACTNBR(const QLString& account, bool quiet = false);
  // "ACBACBYI": the properties of an account (of a sub-account when
  // `upper` names its upper account); empty when the server has none.
  QLProperty GetOutAccProp(const QLString& account, const QLString& upper = QLString());
  // "APCURACC": the available balance of a branch's current account as
  // currency sign and amount with separators. None: "APPUB11".
  QLString GetCurAccValue(const QLString& branch, const QLString& currency, const QLString& type);
  // "ACAMDQRY": the inner account's record. None, or one without a
  // name: "BLAPI06".
  QLProperty GetInnerAccInfo(const QLString& account, const QLString& usage);
  // "CICLTINF": the customer's short name. Unknown: "APPUB27".
  QLString GetCltBnm(const QLString& customer);
  // "CIOTHLS1": a saved payee by account ("OTHQTY" = "B"). The record forms
  // send the caller's record; its USECOD, if any, goes to "SYCOMSRCX"
  // instead of the default "AP14". No match gives an empty result.
  void GetThirdPartyInfo(const QLString& account, QLProperty& record);
  void GetThirdPartyInfo(const QLProperty& query, QLProperty& record);
  void GetThirdPartyInfo(const QLProperty& query, QLPropertyVector& records);
  // "SYTXTRTV": the text of `code` among the texts of `type` ("ABS"
  // summaries, "USE" usages) for `branch`; "" when there is none.
  QLString GetAbstract(const QLString& code, const QLString& type, const QLString& branch = QLString());
  // "SYCLDNXT": the bank calendar date `count` days of `kind` from `date`.
  QLString GetACTDATE(const QLString& date, const QLString& count, const QLString& kind, const QLString& branch);
  // "APFRNPRT": records that a business's ticket was printed.
  void SetPrintTime(const QLString& business, const QLString& ticket);
  // "SYWKFRTV": true when the server knows the approval flow.
  bool IsApprovalFlowExist(const QLString& flow);

  // ---- Capital plans and usages.

  // "PLCUIQRY": the outgoing plan items of a customer, ITMNBR -> ITMNAM.
  void QueryCapital(const QLString& customer, QLProperty& record);
  // Opens the capital plan selection (TCapitalSelFrm) for `customer` on
  // the accounting date (LoginInfo.AccDate). On a choice copies into
  // `record` the plan and item (PLNNBR, PLNNAM, ITMNBR, ITMNAM, PLNAMT), the
  // customer (CLTNBR, CLTNAM) and the same as RATNBR (plan), RATCOD (item),
  // RATNAM (item name) and RATTXT ("RATNAM (RATCOD)", as the plan field
  // shows it), and returns true; false when the operator cancelled.
  bool ShowCapitalForm(const QLString& customer, QLProperty& record);
  // "PLINTQRY" when the parameter USEPLN of group PLCORTRO is set: the
  // plans of a kind and template (and of `customer` when given); otherwise,
  // or when the reply has none, an empty list.
  void GetCapitalPlans(QLPropertyVector& records, const QLString& customer, const QLString& planType,
                       const QLString& templateType);
  // The entries "code-name" of group APOTHPLN in stored order; `itemIndex`
  // is the entry of code `value`, or -1.
  void InitCapitalPlanCbx(QLStringVector& items, int& itemIndex, const QLString& value);
  // The same into a combo box (code and name), choosing `value`.
  void InitCapitalPlanCbx(TQLComboBox& box, const QLString& value);
  // "SYTXTLST" with `request` in "SYTXTCODY": entries "TXTDSP=TXTCOD".
  void QueryUsage(QLStringVector& list, const QLProperty& request);
  // The same into a combo box: code TXTCOD, text TXTDSP.
  void QueryUsage(TQLComboBox& box, const QLProperty& request);
  // The code part (after the last "=") of an entry "text=code"; an entry
  // without "=" is its own code.
  static QLString GetUsageValue(const QLString& entry);
  // The chosen usage's code; for a typed usage the code part of "text=code",
  // else the typed text.
  static QLString GetUsageValue(const TQLComboBox& box);

  // ---- Reference lists, filled once per process (all pages) and shared.

  // "SYCNRLST": two-letter country code -> English name.
  QLProperty initCountry();
  // "SYCNRLST": three-letter country code -> two-letter code.
  QLProperty CountryMap();
  // "SYCCYLST": currency number -> currency name.
  QLProperty initCurrency();
  // Forgets the three lists (module unload, tests).
  static void ClearReferenceMaps();
  // `transaction` with `record` in `section`: `out` receives the reply's
  // value of `key` in section "RETURN"; a non-empty ERRMSG there is raised.
  void QuerySingleProp(const QLString& transaction, const QLString& section, const QLProperty& record,
                       const QLString& key, QLString& out);

  // ---- Helpers.

  // 15 or 18 characters, each a digit or a capital "X".
  static bool IsIdentityCardID(const QLString& text);
  // The index of the first record from `start` whose `key` equals that of
  // `record`, or -1.
  static int IndexOf(const QLPropertyVector& records, const QLString& key, const QLProperty& record, int start = 0);
  // Totals of a disbursement batch: TCOUNT/TOTAL_SUM over all records,
  // SCOUNT/STOTAL_SUM over status "S", FCOUNT/FTOTAL_SUM over "F" (STSCOD
  // trimmed, capital letters). Sums are exact, currency form with two
  // decimals; an amount that is no number counts with 0. WAGMNYNM of each
  // failed record is wrapped in red for the HTML result.
  static void StatisticsAgentCollect(QLProperty& out, QLPropertyVector& records);
  // The name of a bank type (group APBNKTYP).
  QLString GetBnkBnm(const QLString& bank);
  static QLString GetErrorInfo(const QLString& code, const QLString& message);
  // "<APPBM01> code <APPBM02> message <APPBM03> detail", the labels in the
  // operator's words.
  QLString GetErrorInfo(const QLString& code, const QLString& message, const QLString& detail);
  void ShowErrorInfo(const QLString& code, const QLString& message, const QLString& detail);
  // The outcome of a submitted batch: the records of the reply sections
  // named in `sections` ("A|B") are counted; "0000000" records list their
  // BUSNBR (and EXTTX2) under the words of "APSTM91", "APAUT99" records a
  // notice with BUSNBR and the ";"-separated parts of ERRMSG as parameters,
  // any other record its error line under "APSTM03". Title: "APSTM04  ;"
  // with the record count.
  void ShowResult(const QLIniPlus& reply, const QLString& sections);

  // ---- Control-info exchanges.

  // "APGETCTL": "APCTLINFZ" into `items`, "APCTLDTLZ" into `details`.
  void QueryCtrlInfo(const QLString& bank, const QLString& operation, QLPropertyVector& items,
                     QLPropertyVector& details);
  // "APGETYBT": "DCSUMCTL" into `sums`, "DCDTLCTL" into `details`.
  void getYBTConfig(const QLString& bank, const QLString& operation, QLPropertyVector& sums,
                    QLPropertyVector& details);
  // "DCQRYCPM": the banks reachable from a bank, entries "PAMNAM=PAMSUB".
  // `bank` carries BNKTYP, whose parameter group is asked for, and FRMCAL;
  // FRMCAL "OU" asks for group "KPIBPBRD" instead.
  void ShowBrdNbr(const QLProperty& bank, QLStringVector& list);
  // "APQRYCNV": the agreements of a payer account; entries are the words of
  // "APPUB71  ;" with ONELMT, "=" and CNVNBR.
  void ShowCnvNbr(const QLString& account, const QLString& bank, QLPropertyVector& records, QLStringVector& list);

  // ---- Rule operations (docs/control-info.md).

  static void ParseCtrlInfo(const QLString& text, const QLString& separator, QLProperty& rule);
  // A bank's control text ("BANK,VERSION,ITEMS", items at ";"): also BNKTYP
  // (the bank), RSVFL3 "Y" when parameter ORNFLG of APPAYFLG is set and the
  // text has a BRDNBR entry other than "N", RSVFL2 "Y" when GRDFLG of
  // APPAYFLG is set ("N" otherwise).
  void ParseBankCtrlInfo(const QLString& text, QLProperty& rule);
  // The parts of a TABLE entry "TABLE[:TYPE[:COLUMNS]]": the parameter
  // table (`defaultName` when the rule names none), the transfer type ("1",
  // the default, transfers the code of a combo's "code-text" entry; any
  // other type the text) and the columns to fill, separated by "-".
  static QLString getRealParamName(const QLProperty& rule, const QLString& defaultName = QLString());
  static QLString getParamTransType(const QLProperty& rule);
  static QLStringVector getParamFillCols(const QLProperty& rule);
  static QLString getParamTransValue(const QLProperty& rule, const QLString& selected);
  static QLString getParamTransValue(const QLProperty& rule, const TQLComboBox& box);
  // Part `index` of a combo entry "code-text": 0 the code (before the first
  // "-"), 1 the text (after it); "" for any other.
  static QLString getTransValue(int index, const QLString& selected);
  static QLString getTransValue(int index, const TQLComboBox& box);
  // Applies a rule to the window: to the controls its CTRL entry names
  // (":"-separated), otherwise to the window's controls of the field.
  // Returns the state applied.
  static TCtrlState SetCtrlState(TCtrlStateTarget& window, const TCtrlRule& rule,
                                 const QLProperty& values = QLProperty());
  static std::vector<TCtrlState> SetCtrlState(TCtrlStateTarget& window, const std::vector<TCtrlRule>& rules,
                                              const QLProperty& values = QLProperty());
  // The branch-number field by parameter BRDFLG of APBRDFLG: "S" shown,
  // "Y" shown and required, otherwise hidden. Writes SHOW and REQUIRE into
  // `rule` and returns the state of `field`.
  TCtrlState SetBRDNBRCtrlByParam(QLProperty& rule, const QLString& field = "BRDNBR");
  // Checks batch details against the rules of `items` (control info or
  // "DCDTLCTL" records) for business codes `busCodes` and `prefix`. `out`
  // receives one record per checked detail: SQRNBR, BUSNBR, REVACC, REVNAM,
  // WAGMNY, EACCTY, OTHINF, EXTTX1..EXTTX6 (from EXTDA1..EXTDA6 when the
  // detail has no EXTTXn), STSCOD "S", or "F" with ERRTXT on the first
  // violation, which is then raised:
  //   "APAGN84  ;row ;REVNAM ;REVACC ;field"          a required field is empty
  //   "APAGN85  ;row ;REVNAM ;REVACC ;field ;min ;max" a value's length is outside its limits
  //   "APAGN86  ;row ;REVNAM ;REVACC ;field ;RELVAL"   a value is not in the case its relation asks
  // `field` is the caption from `captions` (field -> caption), the rule's
  // CAPTION, or the field name. A rule for EXTTXn checks EXTDAn of a detail
  // that has no EXTTXn. `row` is the detail's SQRNBR, or its position from 1.
  void checkDetailByCtrl(const QLString& busCodes, const QLPropertyVector& details, const QLPropertyVector& items,
                         QLPropertyVector& out, const QLString& prefix = QLString(),
                         const QLProperty& captions = QLProperty());
  // Adds `nameKey` to every record: the name of its `codeKey` in `group`.
  // A record whose `codeKey` holds a name of the group instead (an imported
  // file) gets the code put in its place.
  void AddPropertyColumn(QLPropertyVector& records, const QLString& codeKey, const QLString& nameKey,
                         const QLString& group);
  // The same after keeping only the records that match every field of `filter`.
  void AddPropertyColumnFilter(QLPropertyVector& records, const QLString& codeKey, const QLString& nameKey,
                               const QLString& group, const QLProperty& filter);
  // Column captions of a list whose key list is `keyList` ("REVNAM;
  // REVACC; OTHINF"): a column whose field has a rule with a CAPTION takes
  // it. `captions` is resized to the number of keys.
  static void ChangeTableColumnNames(QLStringVector& captions, const QLString& keyList,
                                     const std::vector<TCtrlRule>& rules);

  // ---- Detail texts: lines "label=value" for the non-empty fields of one
  // business, labels in the operator's words, groups separated by " = ".

  QLStringVector getPayDetail(const QLProperty& record);
  QLStringVector getRevDetail(const QLProperty& record);
  QLStringVector getCacDetail(const QLProperty& record);
  QLStringVector getDetail(const QLProperty& record);
  // Appends the payment lines of `record` to `lines`, after a group line
  // when `lines` is not empty.
  void setDetailInf(QLStringVector& lines, const QLProperty& record);

 private:
  const TQLCom& Com() const;
  TSysParamSource& Params() const;
  TResultDisplay& Display() const;
  QLIniPlus Send(const QLString& transaction, const QLIniPlus& request) const;
  QLProperty ReferenceMap(int which);

  const TQLCom* com_ = nullptr;
  TSysParamSource* params_ = nullptr;
  TResultDisplay* display_ = nullptr;
};
