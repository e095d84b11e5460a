#pragma once

#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"

// The standard dialogs of the host's common module ("Application.CommonDll",
// comm/CommonModule.h). Each call builds the in-packet below, adds the
// COMMAND record and calls the module; a missing module or entry counts as
// a dialog cancelled. Selections clear their result list first and return
// true when the module answered at least one record.
//
// | Command | Dialog                 | In-packet sections (one record each)          | Result section |
// | 1       | select an account      | INITPARA (query filter), READONLY (READONLY)  | ACCINF         |
// | 2       | select a client        | QRYTYP (QRYTYP), INITPARA                     | CLTINF         |
// | 4       | show an error          | INITPARA (ERRTYP "SERVER"/"FILEMANAGE", ERRMSG) | none         |
// | 6       | print                  | CONFIG (records), TITLE (TITLE), SECID (SECID) | none          |
// | 10      | choose list columns    | COLUMNS (KEY, NAME ... per column)            | COLUMNS        |
// | 12      | select a bank parameter| INITPARA                                      | BNKPAR         |
// | 14      | select a bank branch   | INITPARA (BNKTYP, C_PROVIN, C_CTYCOD, WHLNAM) | SELPRO         |
// | 15      | select an inner account| INITPARA, READONLY (READONLY)                 | INNERACC       |
// | 16      | account by number      | INITPARA (ACTNBR, USECOD)                     | ACCINF         |
//
// READONLY carries "Y" or "N". Each call raises what CallCommon raises (a
// reply that is no packet).

inline constexpr int kCommonSelectAccount = 1;
inline constexpr int kCommonSelectClient = 2;
inline constexpr int kCommonShowError = 4;
inline constexpr int kCommonPrint = 6;
inline constexpr int kCommonChooseColumns = 10;
inline constexpr int kCommonSelectBankParam = 12;
inline constexpr int kCommonSelectBankBranch = 14;
inline constexpr int kCommonSelectInnerAccount = 15;
inline constexpr int kCommonAccountByNumber = 16;

bool SelectAccount(const QLProperty& filter, bool readOnly, QLPropertyVector& accounts);
bool SelectClient(const QLString& queryType, const QLProperty& filter, QLPropertyVector& clients);
bool SelectBankParam(const QLProperty& filter, QLPropertyVector& params);
bool SelectBankBranch(const QLString& bankType, const QLString& province, const QLString& city,
                      const QLString& wholeName, QLPropertyVector& branches);
bool SelectInnerAccount(const QLProperty& filter, bool readOnly, QLPropertyVector& accounts);
bool AccountByNumber(const QLString& account, const QLString& useCode, QLPropertyVector& accounts);
// `columns` goes out as the current choice and comes back as the new one;
// false (columns unchanged) when the operator cancels.
bool ChooseColumns(QLPropertyVector& columns);
// False when the common module cannot be called.
bool CommonPrint(const QLPropertyVector& config, const QLString& title, const QLString& sectionId);

// An error in the common module's error dialog; when the module cannot be
// called, an error message box of the window system captioned with the
// words of "BLCMN01" instead. `errorType` is "SERVER" or "FILEMANAGE".
void ShowCommonError(const QLString& errorType, const QLString& message);
