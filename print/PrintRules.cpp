/*
 * Maps a payment type to a voucher type and that type to a print-library section. It also builds
 * the flat print record from a business record, its payer account record and the name lookups of
 * TSysParamSource. Many values are stored under two keys, the business key and an alias, so a
 * layout can use either. SamplePrintRecord sends fixed values through the same PrintDataRecord, so
 * a test print fills the same fields as a real one.
 */
#include "print/PrintRules.h"

#include "business/SysParamSource.h"
#include "core/TException.h"
#include "format/AmountFormat.h"
#include "format/AmountUpcase.h"
#include "format/DateFormat.h"

namespace {

struct TVoucherType {
  const char* WarTyp;
  const char* Section;
};

// Types "1" and "2" both map to the cheque section.
constexpr TVoucherType kVoucherTypes[] = {
    {"1", "AP_CHECKBILL"},  {"2", "AP_CHECKBILL"}, {"3", "AP_TTBILL"}, {"4", "AP_DDBILL"},
    {"5", "AP_INCOMEBILL"}, {"6", "AP_INCOMEBIG"}, {"7", "AP_DJPZ"},
};

// The amount of a record as the currency form "1234.50"; the list carries it
// either so or in display form.
QLString CurrencyAmount(const QLString& amount) { return StrToCurrency(amount.Trim()); }

// The alias is read back from `out`, so it gets the trimmed value just written.
void CopyAs(QLProperty& out, const QLProperty& in, const char* key, const char* alias) {
  out[key] = in.GetValue(key).Trim();
  out[alias] = out.GetValue(key);
}

}  // namespace

bool HasVoucher(const QLString& paytyp) {
  const QLString p = paytyp.Trim();
  return p == "2" || p == "3" || p == "4" || p == "5" || p == "6";
}

QLString VoucherTypeOf(const QLString& paytyp, bool largeSameCity, const QLString& paytypName) {
  const QLString p = paytyp.Trim();
  // Only "2" depends on the flag: false gives "1" and true keeps "2"; "3" to "6" pass through
  // unchanged.
  if (p == "2") return largeSameCity ? "2" : "1";
  if (HasVoucher(p)) return p;
  throw TException("APPTP05  ;" + (paytypName.Trim().empty() ? p : paytypName.Trim()));
}

QLString VoucherSectionOf(const QLString& wartyp) {
  for (const TVoucherType& t : kVoucherTypes)
    if (wartyp.Trim() == t.WarTyp) return t.Section;
  return QLString();
}

QLProperty PrintDataRecord(const QLProperty& business, const QLProperty& payerAccount, const QLString& printDate,
                           const QLString& layout, TSysParamSource& names) {
  QLProperty r;
  const QLString date = PlainDate(printDate);
  r["PRTDAT"] = date;
  r["PRTDAT1"] = DisplayDate(date, false);
  r["PRTDAT2"] = DateToUpcase(date);
  r["PRTDAT3"] = DisplayDate(date, true);

  // An empty client name falls back to the payer account's ACTNAM; CLACNM is then rewritten so
  // both keys hold the chosen name.
  r["PAYNAM"] = business.GetValue("CLACNM").Trim();
  if (r.GetValue("PAYNAM").empty()) r["PAYNAM"] = payerAccount.GetValue("ACTNAM").Trim();
  r["CLACNM"] = r.GetValue("PAYNAM");
  CopyAs(r, business, "CLTACC", "PAYACC");
  r["OPNBNK"] = payerAccount.GetValue("OPNBNK").Trim();
  r["PAYBNK"] = r.GetValue("OPNBNK");
  r["PAYCTY"] = names.CityName(payerAccount.GetValue("CTYCOD").Trim());
  r["PAYPRV"] = names.ProvinceName(payerAccount.GetValue("PVCCOD").Trim());

  CopyAs(r, business, "REVNAM", "RECNAM");
  CopyAs(r, business, "REVACC", "RECACC");
  CopyAs(r, business, "REVBNK", "RECBNK");
  r["REVCIT"] = business.GetValue("REVCIT").Trim();
  r["REVPRV"] = business.GetValue("REVPRV").Trim();

  const QLString ccy = business.GetValue("CCYNBR").Trim();
  // Every amount field below derives from this one currency-form value, so figures, words and
  // signed forms agree.
  const QLString amount = CurrencyAmount(business.GetValue("TRSAMT"));
  const QLString shown = CurrencyToStrF(amount);
  const QLString sign = names.CurrencySign(ccy);
  r["TRSAMT"] = amount;
  r["TRSAMT1"] = shown;
  r["TRSAMT2"] = AmountToUpcase(amount, ccy);
  r["TRSAMT3"] = sign + shown;
  r["C_TRSAMT"] = names.CurrencyName(ccy) + sign + shown;
  r["CCYNBR"] = ccy;

  r["TRSUSE"] = business.GetValue("TRSUSE").Trim();
  r["PAYTYP"] = business.GetValue("PAYTYP").Trim();
  r["PAYTYPCNM"] = business.GetValue("PAYTYPCNM").Trim();
  // The type name is looked up by code in group "APPAYTYP" only when the list carried none.
  if (r.GetValue("PAYTYPCNM").empty()) r["PAYTYPCNM"] = names.SysParamValue("APPAYTYP", r.GetValue("PAYTYP"));
  r["PRTNUM"] = "1";
  r["BUSNBR"] = business.GetValue("BUSNBR").Trim();
  r["PRNTYP"] = layout;
  return r;
}

QLProperty SamplePrintRecord(const QLString& printDate, const QLString& layout, TSysParamSource& names) {
  QLProperty business;
  business["CLACNM"] = "样本付款单位有限公司";
  business["CLTACC"] = "755900000010101";
  business["REVNAM"] = "样本收款单位有限公司";
  business["REVACC"] = "6222020200000001";
  business["REVBNK"] = "样本银行营业部";
  business["REVCIT"] = "深圳";
  business["REVPRV"] = "广东";
  business["TRSAMT"] = "23456789.21";
  business["CCYNBR"] = "10";
  business["TRSUSE"] = "打印测试";
  business["PAYTYP"] = "2";
  // The payer record holds only OPNBNK, so city and province are looked up with empty codes.
  QLProperty payer;
  payer["OPNBNK"] = "样本银行营业部";
  return PrintDataRecord(business, payer, printDate, layout, names);
}
