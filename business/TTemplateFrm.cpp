/*
 * Runs the common life of business windows on one timer, InitTm. FormShow restarts it with Tag 0.
 * Its first tick performs the one-time initialisation and then tells the host the window is ready.
 * StartBusy switches the same timer to Tag 1, one tick per second, showing elapsed seconds.
 * StopBusy or the async-result message stops it again. Calling StartBusy before that first tick
 * takes the pending initialisation's place, so initialisation waits for the next FormShow.
 */
#include "business/TTemplateFrm.h"

#include "business/ModuleLog.h"
#include "business/TemplateMessages.h"
#include "controls/ComboBox.h"
#include "core/QLStringVector.h"
#include "core/TException.h"
#include "platform/TickCount.h"
#include "session/ModuleGlobals.h"
#include "session/SysProperty.h"

TTemplateFrm::TTemplateFrm() {
  Root().Add(StatusBar);
  Root().Add(InitTm);
  InitTm.SetInterval(kInitTimerIntervalMs);
  InitTm.OnTimer = [this](TQLTimer&) { InitTmTimer(); };
}

void TTemplateFrm::FormShow() {
  TBaseTemplateFrm::FormShow();
  // Stopping before resetting Tag and interval means a show during a busy display returns the
  // timer to initialisation mode.
  InitTm.Stop();
  InitTm.Tag = 0;
  InitTm.SetInterval(kInitTimerIntervalMs);
  InitTm.Start();
}

void TTemplateFrm::InitTmTimer() {
  if (InitTm.Tag == 1) {
    // Whole seconds since StartBusy, by integer division: 2500 ms shows "2s". The timer keeps
    // running in this mode.
    StatusBar.SetPanelText(0, QLString::FromInt((static_cast<int64_t>(MonotonicMilliseconds()) - busySinceMs_) / 1000) + "s");
    return;
  }
  InitTm.Stop();
  if (initialized_) return;
  // The flag is set before initialisation runs, so a window whose initialisation raised is not
  // initialised again on a later show.
  initialized_ = true;
  ModuleLog("InitTmTimer begin  ");
  // The window is on screen whatever its initialisation meets: the
  // operator sees the failure, and the host still learns of the window.
  try {
    FillParameterComboBoxes();
    InitFormData();
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  } catch (const std::exception& e) {
    ShowErrorText(e.what());
  }
  // The host identifies the window by its handle; the second parameter tells it whether the window
  // is modal (1) or not (0).
  const uintptr_t handle = reinterpret_cast<uintptr_t>(Handle());
  const QLString inited = QLString(IsModal() ? "Send Modal WM_INITEDFORM  " : "Send Normal WM_INITEDFORM  ") +
                          " TOP: " + QLString::FromInt(Top) + " LEFT:" + QLString::FromInt(Left);
  // The same ready message goes out kFormInitedRepeat times, each one logged.
  for (int i = 0; i < kFormInitedRepeat; ++i) {
    ModuleLog(inited);
    SendHostMessage(kMsgFormInited, handle, IsModal() ? 1 : 0);
  }
  ModuleLog("Send WM_FORMCAPTION  ");
  SendHostText(kMsgFormCaption, handle, Caption());
  ModuleLog("InitTmTimer end ");
}

void TTemplateFrm::FillParameterComboBoxes() {
  TSysProperty* sysProperty = Globals().SysProperty;
  // Without system properties, no box is filled from its table.
  if (sysProperty == nullptr) return;
  Root().ForEachDescendant([&](TQLControl& control) {
    auto* box = dynamic_cast<TQLComboBox*>(&control);
    // Only boxes on screen whose SysParameter is not blank are filled; the name is trimmed before
    // lookup.
    if (box == nullptr || box->SysParameter.Trim().empty() || !box->Showing()) return;
    const QLString group = box->SysParameter.Trim();
    QLProperty values;
    sysProperty->GetSysParam(group, values);
    // Check-combo boxes take the code-to-name record directly.
    if (box->Kind() == TControlKind::CheckComboBox) {
      box->SetItemsFromRecord(values);
      return;
    }
    // The table's own order, which a code-sorted record would lose.
    QLStringVector codes;
    sysProperty->GetSysParam(group, codes);
    std::vector<TComboItem> items;
    for (const QLString& code : codes) items.push_back(TComboItem{code, values.GetValue(code), QLProperty()});
    box->SetItems(std::move(items));
  });
}

intptr_t TTemplateFrm::WndProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
  // Only the async-result message is handled here; every other message goes to the base window.
  if (message != kMsgAsyncResult) return TBaseTemplateFrm::WndProc(message, wParam, lParam);
  HandleAsyncResult(wParam);
  InitTm.Stop();
  // Ends the busy state like StopBusy does, but leaves the elapsed-time text in status panel 0.
  busyCursor_ = false;
  return 0;
}

void TTemplateFrm::StartBusy() {
  busySinceMs_ = static_cast<int64_t>(MonotonicMilliseconds());
  busyCursor_ = true;
  InitTm.Stop();
  // Tag 1 turns the next ticks into elapsed-time updates, ticking every 1000 ms instead of the 50
  // ms initialisation interval.
  InitTm.Tag = 1;
  InitTm.SetInterval(1000);
  InitTm.Start();
}

void TTemplateFrm::StopBusy() {
  InitTm.Stop();
  busyCursor_ = false;
  StatusBar.SetPanelText(0, QLString());
}
