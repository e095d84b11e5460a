/*
 * Maps a menu command number to the window class it opens, choosing variants by flags that are
 * read through a caller-supplied callback. CommandOfCallText takes the COMMAND value out of a
 * CallFunc text, and ParseCommandNumber turns it into an int. ChooseWindow looks that number up,
 * and ModuleFlagIsSet is the callback the module passes in. A text whose command is missing,
 * unparsable or out of range becomes a number no case matches, so no window is chosen.
 */
#include "module/CommandTable.h"

#include "core/QLProperty.h"
#include "session/ModuleGlobals.h"
#include "session/SysProperty.h"

// Each flag is read only inside the case that needs it. The callback is therefore called at most
// once per flag, and never for commands without variants.
bool ChooseWindow(int command, const std::function<bool(TCommandFlag)>& flagIsSet, TWindowChoice& choice) {
  auto byFlag = [&](TCommandFlag flag, const char* withFlag, const char* without) {
    return QLString(flagIsSet(flag) ? withFlag : without);
  };
  // Resetting first keeps a BusinessType from an earlier call out of this choice. It also leaves
  // the choice empty when the function returns false.
  choice = TWindowChoice();
  switch (command) {
    case 1: choice.ClassName = "TPaymentFrm"; break;
    case 2: choice.ClassName = byFlag(TCommandFlag::A, "TPayBatchFrm_RIDI", "TPayBatchFrm"); break;
    case 3: choice.ClassName = byFlag(TCommandFlag::A, "TBussinessAuthFrm_RIDI", "TBussinessAuthFrm"); break;
    case 4: choice.ClassName = "TPrintPledgeFrm"; break;
    case 5:
      if (flagIsSet(TCommandFlag::A))
        choice.ClassName = "TQueryBusinessFrm_RIDI";
      else
        choice.ClassName = byFlag(TCommandFlag::Z, "TQueryBusiness_RUZAFrm", "TQueryBusinessFrm");
      break;
    case 6: choice.ClassName = "TSalOprFrm"; break;
    case 7: choice.ClassName = "TAgentCollectFrm"; break;
    // BusinessType is set only on the non-Z branch, so TAgentCheckOffFrm_RUZA is always built with
    // an empty BusinessType.
    case 8:
      if (flagIsSet(TCommandFlag::Z)) {
        choice.ClassName = "TAgentCheckOffFrm_RUZA";
      } else {
        choice.ClassName = "TAgentCheckOffFrm";
        choice.BusinessType = "201";
      }
      break;
    case 9: choice.ClassName = "TReSendBusinessOprFrm"; break;
    case 10: choice.ClassName = "TReSendBusinessAuthFrm"; break;
    case 11: choice.ClassName = "TCenPayAutFrm"; break;
    case 12: choice.ClassName = "TPreTreatErpImportFrm"; break;
    case 13: choice.ClassName = "TCenPayOprFrm"; break;
    case 14: choice.ClassName = byFlag(TCommandFlag::Z, "TAgentCenCheckOffFrm_RUZA", "TAgentCenCheckOffFrm"); break;
    case 15: choice.ClassName = "TAgentCenCollectFrm"; break;
    case 16: choice.ClassName = "TAgentCenSalFrm"; break;
    // Command 17 opens the same class as command 8 without flag Z, but with a different
    // BusinessType.
    case 17:
      choice.ClassName = "TAgentCheckOffFrm";
      choice.BusinessType = "207";
      break;
    case 18: choice.ClassName = "TOverSeaPayFrm"; break;
    case 19: choice.ClassName = "TOverSeaPayBatchFrm"; break;
    case 20: choice.ClassName = "TLkPaymentFrm"; break;
    case 21: choice.ClassName = "TLkPayBatchFrm"; break;
    case 22: choice.ClassName = "TLkCenPayOprFrm"; break;
    case 23: choice.ClassName = "TLkCenPayAutFrm"; break;
    case 24: choice.ClassName = "TNetPaymentFrm"; break;
    case 25: choice.ClassName = "TNetPayBatchFrm"; break;
    case 26: choice.ClassName = "TNetCenPayOprFrm"; break;
    case 27: choice.ClassName = "TNetCenPayAutFrm"; break;
    case 28: choice.ClassName = "TQryOverSeaRMBLimits"; break;
    // Zero, negative numbers and numbers above 28 all land here, and choice stays
    // default-constructed.
    default: return false;
  }
  return true;
}

int ParseCommandNumber(const QLString& text) {
  // The overflow check runs after every digit, so value never goes beyond 16 × kLimit + 15. That
  // stays far inside long long.
  constexpr long long kLimit = 0x7FFFFFFFLL;
  size_t i = 0;
  long long value = 0;
  // The hexadecimal form takes no sign. For example, "0x1C" gives 1 × 16 + 12 = 28, and "0x" alone
  // gives 0.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (i = 2; i < text.size(); ++i) {
      char c = text[i];
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) break;
      value = value * 16 + digit;
      if (value > kLimit) return 0;
    }
    return static_cast<int>(value);
  }
  bool negative = false;
  // For example, "-5" gives -5, which ChooseWindow rejects. "-2147483648" reaches 2147483648 >
  // kLimit and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Reading stops at the first non-digit, so "12;" gives 12.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) return 0;
  }
  return static_cast<int>(negative ? -value : value);
}

int CommandOfCallText(const QLString& text) {
  QLProperty record;
  record.FromString(text);
  // A record without COMMAND yields an empty value here, which parses to 0.
  return ParseCommandNumber(record.GetValue("COMMAND"));
}

bool ModuleFlagIsSet(TCommandFlag flag) {
  TSysProperty* sysProperty = Globals().SysProperty;
  if (sysProperty == nullptr) return false;
  // Any flag other than A reads the ISZONGYI parameter.
  QLString value = flag == TCommandFlag::A ? sysProperty->GetSysParamValue("APINDFLG", "ISANBANG")
                                           : sysProperty->GetSysParamValue("ININDFLG", "ISZONGYI");
  // The comparison is made after upper-casing, so "y" counts as set.
  return value.UpperCase() == "Y";
}
