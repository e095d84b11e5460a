#include "server/StoreSchema.h"

#include <array>

namespace kvt {
namespace {

using C = std::string_view;

constexpr C kCustomer[] = {"cltnbr", "cltnam", "cltbnm", "clttyp", "grpnbr", "hedflg", "relnbr", "grprln", "brnnbr", "stscod"};
constexpr C kOperator[] = {"usrnbr", "usrnam", "cltnbr", "pwdhash", "usrtyp", "usrflg", "lgnnam", "iccnbr", "stscod"};
constexpr C kOperatorRight[] = {"usrnbr", "usecod"};
constexpr C kAccount[] = {"bacnbr", "actseq", "actmno", "actnam", "cltnbr", "ccynbr", "avlbal", "blgbnk", "bactyp",
                          "stscod", "opnbnk", "brnnbr", "verson", "bcpflg", "rcdbrd", "supbac", "lupdat", "luptim"};
constexpr C kInnerAccount[] = {"actnbr", "actnam", "cltnbr", "ccynbr", "avlbal", "stscod", "bacnbr"};
constexpr C kPayee[] = {"othclt", "othacc", "othnam", "othbnk", "bnktyp", "othpvc", "othcty", "bnknbr",
                        "brdnbr", "copflg", "otheml", "othphn", "rmkinf", "actseq"};
constexpr C kBranch[] = {"brdnbr", "bnknbr", "whlnam", "sybrdbnk", "pvccod", "ctycod"};
constexpr C kBankParam[] = {"bnktyp", "revprv", "revcit", "prmnam", "bnkprm"};
constexpr C kCountry[] = {"cnrcod", "cnrcd2", "cnrnam", "engnam"};
constexpr C kProvince[] = {"pvccod", "pvcnam", "cnrcod"};
constexpr C kCity[] = {"ctycod", "ctynam", "pvccod", "djscod"};
constexpr C kCurrency[] = {"ccynbr", "ccycod", "ccynam", "sgncod", "dgtcod", "stscod"};
constexpr C kSysParam[] = {"pamrot", "pamsub", "pamfat", "pamnam", "pamext", "pamrmk", "pamtag", "pampre", "pamseq"};
constexpr C kText[] = {"txttyp", "txtcod", "txtbrn", "txtdsp", "txtseq"};
constexpr C kHoliday[] = {"clddat", "wrkflg", "cldrmk"};
// AMTLMT: above this amount a business needs one more approval step
// (empty: never).
constexpr C kWorkflow[] = {"wkfnbr", "wkfnam", "cltnbr", "oprtyp", "stpcnt", "amtlmt"};
constexpr C kPlan[] = {"plnnbr", "plnnam", "cltnbr", "plntyp", "tmptyp", "begdat", "enddat", "stscod"};
constexpr C kPlanItem[] = {"plnnbr", "itmnbr", "itmnam", "itmdir", "fatitm", "lstlev", "qualit", "plnamt", "cltnbr"};
constexpr C kAgreement[] = {"cnvnbr", "accnbr", "bnktyp", "onelmt", "acrtyp", "ptctyp", "stscod", "lmtccy", "cltnbr"};
constexpr C kAccountType[] = {"typcod", "typnam", "stscod"};
constexpr C kControlRecord[] = {"ctlseq", "trscod", "section", "bnknbr", "oprtyp", "fields"};
constexpr C kBusiness[] = {"busnbr", "cltnbr", "usrnbr", "oprtyp", "usecod", "bussta", "reqdat", "reqtim",
                           "trsamt", "ccynbr", "cltacc", "revacc", "revnam", "refnbr", "dupkey", "reqkey",
                           "chkusr", "chkdat", "fields",
                           // Approval: the flow, the steps it needs and those done, and
                           // the approvers so far ("|K100002|K100003|").
                           "wkfnbr", "stpcnt", "stpdon", "aprusr",
                           // Bank side: direct-link status (group DCSTACOD), when the
                           // bank simulator settles it, and the bank's reason of a failure.
                           "stacod", "bnkdue", "bnkerr",
                           // Criteria of the approval list kept as columns.
                           "bnktyp", "exttx2", "innacc", "eptdat", "erpcm1",
                           // Further criteria of the business query; PAYDAT is the
                           // accounting date the business was handed to the bank.
                           "trsuse", "oprmod", "paytyp", "iputyp", "erpcm2", "erpcm3", "paydat", "bustyp",
                           "expfd1", "expfd2", "expfd3",
                           // Re-send: attempts at the bank, and the re-send request (docs/resend.md).
                           "sndcnt", "rsdsta", "rsdusr", "rsdrsn", "rsddat", "rsdtim"};
constexpr C kBusinessEvent[] = {"busnbr", "evtseq", "usrnbr", "action", "frmsta", "tosta", "evtdat", "evttim", "note"};
constexpr C kPrintLog[] = {"busnbr", "tkttyp", "prtcnt", "prtdat", "prttim", "usrnbr"};
// Bank configuration of a payer account; ACTSEQ empty: every sequence.
// Scoped through the account it belongs to.
constexpr C kAccountConfig[] = {"actnbr", "actseq", "parcod", "bnkinf", "parnam"};
// Files kept with a business. Uploaded first (BUSNBR empty), then named by
// the business that carries them; ATHDTA is the content in Base64.
constexpr C kAttachment[] = {"athnbr", "athnam", "athsiz", "athdta", "busnbr", "cltnbr", "usrnbr", "upldat"};
// How the demo bank answers a payment to a payee account: STACOD the
// direct-link status it ends in, ERRCOD and TXTDSP the bank's code and reason;
// FAILS, when a number, the attempts that fail before one is paid.
constexpr C kBankRule[] = {"revacc", "stacod", "errcod", "txtdsp", "fails"};
// Each direct-link status change of a business.
constexpr C kDirectLinkChange[] = {"busref", "chgseq", "dcsseq", "chgtyp", "stacod", "oldcod",
                                   "opttim", "optusr", "txtdsp"};
// The voucher state of a business printed on paper by the customer (PRTSTU
// "PR" printed, "CL" printing cancelled), with the number of the last
// voucher and how many times it was printed.
constexpr C kVoucherPrint[] = {"busnbr", "cltnbr", "prtstu", "paynbr", "cadtyp", "prtcnt", "prtdat", "prttim", "usrnbr"};
// Every print of a voucher; RPTFLG "Y" for a reprint.
constexpr C kVoucherPrintLog[] = {"busnbr", "prtseq", "paynbr", "cadtyp", "rptflg", "prtdat", "prttim", "usrnbr"};
// Blank vouchers of a customer's account: the kind CADTYP used for the pay
// type TRSTYP, and the number STANUM of the next voucher in stock up to ENDNUM.
constexpr C kVoucherStock[] = {"cadtyp", "cltnbr", "bacnbr", "trstyp", "stanum", "endnum"};

const std::array<TableSchema, 31> kTables = {{
    {Table::Customer, "customer", kCustomer, "cltnbr", "cltnbr"},
    {Table::Operator, "operator", kOperator, "cltnbr", "usrnbr"},
    {Table::OperatorRight, "operator_right", kOperatorRight, "", "usrnbr, usecod"},
    {Table::Account, "account", kAccount, "cltnbr", "bacnbr, actseq"},
    {Table::InnerAccount, "inner_account", kInnerAccount, "cltnbr", "actnbr"},
    {Table::Payee, "payee", kPayee, "othclt", "othclt, othacc"},
    {Table::Branch, "branch", kBranch, "", "brdnbr"},
    {Table::BankParam, "bank_param", kBankParam, "", "bnktyp, revprv, revcit, bnkprm"},
    {Table::Country, "country", kCountry, "", "cnrcod"},
    {Table::Province, "province", kProvince, "", "pvccod"},
    {Table::City, "city", kCity, "", "ctycod"},
    {Table::Currency, "currency", kCurrency, "", "ccynbr"},
    {Table::SysParam, "sys_param", kSysParam, "", "pamrot, pamseq, pamsub"},
    {Table::Text, "text_entry", kText, "", "txttyp, txtseq, txtcod"},
    {Table::Holiday, "holiday", kHoliday, "", "clddat"},
    {Table::Workflow, "workflow", kWorkflow, "cltnbr", "wkfnbr"},
    {Table::Plan, "plan", kPlan, "cltnbr", "plnnbr"},
    {Table::PlanItem, "plan_item", kPlanItem, "cltnbr", "plnnbr, itmnbr"},
    {Table::Agreement, "agreement", kAgreement, "cltnbr", "cnvnbr"},
    {Table::AccountType, "account_type", kAccountType, "", "typcod"},
    {Table::ControlRecord, "control_record", kControlRecord, "", "ctlseq"},
    {Table::Business, "business", kBusiness, "cltnbr", "busnbr"},
    {Table::BusinessEvent, "business_event", kBusinessEvent, "", "busnbr, evtseq"},
    {Table::PrintLog, "print_log", kPrintLog, "", "busnbr, tkttyp"},
    {Table::AccountConfig, "account_config", kAccountConfig, "", "actnbr, actseq, parcod"},
    {Table::Attachment, "attachment", kAttachment, "cltnbr", "athnbr"},
    {Table::BankRule, "bank_rule", kBankRule, "", "revacc"},
    {Table::DirectLinkChange, "direct_link_change", kDirectLinkChange, "", "busref, chgseq"},
    {Table::VoucherPrint, "voucher_print", kVoucherPrint, "cltnbr", "busnbr"},
    {Table::VoucherPrintLog, "voucher_print_log", kVoucherPrintLog, "", "busnbr, prtseq"},
    {Table::VoucherStock, "voucher_stock", kVoucherStock, "cltnbr", "cadtyp"},
}};

}  // namespace

const TableSchema& SchemaOf(Table table) { return kTables[static_cast<size_t>(table)]; }

std::span<const TableSchema> AllTables() { return kTables; }

const TableSchema* FindTable(std::string_view name) {
  for (const TableSchema& t : kTables)
    if (t.name == name) return &t;
  return nullptr;
}

bool HasColumn(const TableSchema& schema, std::string_view column) {
  for (std::string_view c : schema.columns)
    if (c == column) return true;
  return false;
}

}  // namespace kvt
