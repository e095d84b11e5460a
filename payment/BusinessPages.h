#pragma once

#include "core/QLProperty.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"

#include <map>

#include "core/QLIniPlus.h"
#include "platform/WindowSystem.h"

class TQLEdit;
class TQLListView;

// What the windows that list stored businesses (approval, query) share:
// the display names put beside a listed business's codes, and the pages of
// one business — its detail page, workflow log, customs declarations and
// direct-link history. Each query is one exchange and raises TException on
// a failure, the caller's lists untouched.

// A list of stored businesses as a query gathered it: the records
// (APPAYINFZ) and their attachments (APATHINFY) by business number.
struct TBusinessList {
  QLPropertyVector Records;
  std::multimap<QLString, QLProperty> Attachments;

  QLPropertyVector AttachmentsOf(const QLString& business) const;
};

// Every page (APCONTRSY) of the list query `transaction` with `request`.
TBusinessList QueryBusinessList(const QLString& transaction, const QLIniPlus& request);

// Adds to each record the names of its codes that the business lists show
// (C_PAYTYP, C_OPRTYP, OPRTYPCNM, PAYSONCNM, PAYBTMCNM, BNKTYPCNM, BNKCODCNM,
// OPRMODCNM, C_CCYNBR, C_OPTSTU, CTYFLGCNM, C_TRASTY, C_CNRTAG, C_CHGFOR,
// C_ORNTTN, C_GRDFLG, C_COPFLG, C_STACOD), each distinct code looked up once.
void AddBusinessDisplayNames(QLPropertyVector& records);

// The format file of a business's detail page: "_PaymentFormat.html", or
// "_PaymentInnerAccFormat.html" when an inner account is involved; a
// variant's `suffix` ("_RIDI") goes before ".html". Only the kinds of
// business the module enters so far have their own; the others are shown
// on the payment's page until their windows bring theirs.
QLString DetailFormatFileOf(const QLProperty& business, const QLString& suffix = QLString());

// The detail page (HTML, operator's character set) of `business` from
// `formatFile`, with the amount in display form and the counts of its
// workflow steps and attachments.
QLString BusinessDetailPage(const QLString& formatFile, const QLProperty& business, int workflowSteps,
                            int attachments);

// "SYWKFLST": the workflow log of a business, its steps named (C_OPRSTP).
QLPropertyVector QueryWorkflow(const QLString& business);
// "APCDCQRY": the customs declarations of a business (C_CDCCCY named).
QLPropertyVector QueryCustoms(const QLString& business);
// "DCPAYCHG": the direct-link status changes of a business, oldest first,
// with the names of their change kinds and states (C_CHGTYP, C_STACOD,
// C_OLDCOD) where the server gave only the codes.
QLPropertyVector QueryDirectLinkHistory(const QLString& business);

// The ERP remark field and the remark columns of `list` named as the
// customer names them ("ERPCM1".."ERPCM3" of "APSHWNAM"), where it does.
void NameRemarks(TQLEdit& remark1, TQLListView& list);

// A selection dialog of the common module (`select`) under `useCode`,
// narrowed to `client` when one is given; the chosen record's `key` goes
// into `field`. False (nothing changed) when the operator cancelled or
// the dialog failed (the failure raised).
bool ChooseIntoField(bool (*select)(const QLProperty&, bool, QLPropertyVector&), const QLString& useCode,
                     const QLString& client, const char* key, TQLEdit& field);

// Saves the attachment selected in `attachments` (records of "APATHINFY")
// to a file the operator chooses ("Any files (*.*)|*.*"); nothing without a
// selection or when the operator cancels. True when a file was saved. A
// failure raises.
bool SaveSelectedAttachment(QLHandle owner, const TQLListView& attachments);
