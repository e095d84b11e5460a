#pragma once

#include "core/QLIniPlus.h"

class TCommonContext;

// The commands of the reference common module. Each takes the request
// packet (its "COMMAND" record names the command) and answers a reply
// packet; the dialogs go through the current window system.
//
// | Command | What                          | Request                                   | Reply            |
// | 1       | select an account             | INITPARA (ACQRYACT criteria, USECOD), READONLY | ACCINF      |
// | 2       | select a client               | QRYTYP, INITPARA (CLTNBR, CLTTYP, USECOD) | CLTINF           |
// | 4       | show an error                 | INITPARA (ERRTYP, ERRMSG)                 | none             |
// | 6       | print a list                  | CONFIG (records), TITLE, SECID            | RETURN (FILE)    |
// | 10      | choose list columns           | COLUMNS (KEY, NAME, VISIBLE)              | COLUMNS          |
// | 12      | select a bank parameter       | INITPARA (BNKTYP, REVPRV, REVCIT)         | BNKPAR           |
// | 14      | select a bank branch          | INITPARA (BNKTYP, C_PROVIN, C_CTYCOD, WHLNAM) | SELPRO       |
// | 15      | select an inner account       | INITPARA (ACTNBR, ACTNAM, CLTNBR, STSCOD, USECOD), READONLY | INNERACC |
// | 16      | account by number             | INITPARA (ACTNBR, USECOD)                 | ACCINF           |
// | 17      | account information           | ACQRYACTX, ACINFO (SHOWMUTIL), SYCOMSRCX  | RETURN, ACACTINFY |
//
// A cancelled dialog answers without its result section. Every command
// answers "RETURN" RESULT: "TRUE" when it did its work, "FALSE" when
// nothing was chosen or found, "SYSERR" with ERRMSG (the server error form
// or the communication library's text) when the server could not answer.
QLIniPlus RunCommonCommand(const TCommonContext& context, const QLIniPlus& request);
