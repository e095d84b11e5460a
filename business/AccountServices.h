#pragma once

#include "core/QLPropertyVector.h"
#include "core/QLString.h"

class TQLComboBox;
class TQLEdit;
class TQLLabel;

// The account and bank services many windows share. Queries go through the
// module's communication object and raise what the exchange raises, unless
// said otherwise.

// The bank numbers of a bank type in the payee's province and city
// ("APBNKPRM": APBNKPRMI BNKTYP, REVPRV, REVCIT -> APBNKPRMO PRMNAM,
// BNKPRM) fill `box` (code BNKPRM, text PRMNAM). The province and city are
// sent without their administrative suffix (the words of "APSTM90" and
// "APSTM89"). When any of the three is empty nothing is sent, the box is
// left as it is and the result is false.
bool QueryBankParams(const QLString& bankType, const QLString& province, const QLString& city,
                     TQLComboBox& box);

// A name without the suffix `word` at its end ("江苏省", "省" -> "江苏");
// the name itself when it does not end so or is nothing but the word.
QLString WithoutSuffix(const QLString& name, const QLString& word);

// The customers the operator may see ("CICLTLST": CICLTLSTX CLTNBR,
// CLTTYP; SYCOMSRCX USECOD -> CICLTLSTZ), all pages. A failed exchange
// raises "ACCOM00".
QLPropertyVector QueryClientList(const QLString& clientNumber, const QLString& clientType,
                                 const QLString& useCode);

// Client help: the common module's client dialog with the window's usage
// code; the chosen client's CLTNBR goes into `clientNumber` and its CLTNAM
// into `clientName`. False when nothing was chosen.
bool ClientHelp(const QLString& useCode, TQLEdit& clientNumber, TQLLabel& clientName);

// Fetches an attachment from the server and writes it to `path`, created
// anew. "BLFMU01" when the file cannot be created, "BLFMU02" when fewer
// bytes were written than received.
void SaveAttachment(const QLString& attachmentNumber, const QLString& path);
