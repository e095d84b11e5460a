#include "business/TBaseTemplateFrm.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "business/ModuleLog.h"
#include "business/PanelCheck.h"
#include "business/TemplateMessages.h"
#include "comm/ResourceText.h"
#include "contracts/SysCmdContract.h"
#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "controls/RadioGroup.h"
#include "controls/WindowMessageSink.h"
#include "core/NeverDestroyed.h"
#include "core/TException.h"
#include "platform/Library.h"
#include "session/ModuleApplication.h"
#include "session/ModuleGlobals.h"
#include "session/Session.h"
#include "session/SysCmdWrapper.h"
#include "session/SysProperty.h"

namespace {

struct TScreen {
  int Width = 1024;
  int Height = 768;
};

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

std::function<void()>& MinimizeApplicationHandler() {
  static std::function<void()> handler;
  return handler;
}

// The live windows, so that a handle the host got can be turned back into
// its window without trusting the host's pointer.
struct TLiveWindows {
  std::mutex Mutex;
  std::set<TBaseTemplateFrm*> Windows;
};

TLiveWindows& Live() {
  static TNeverDestroyed<TLiveWindows> live;  // outlives windows freed at exit
  return *live;
}

bool IsFlagSet(const QLString& value) { return value.Trim().UpperCase() == "Y"; }

// The system command library's window-procedure registration (ordinal 21),
// or null when the module has no such library.
QLSysCmdRegisterWindowProc RegisterWindowProcEntry() {
  TSysCmdWrapper* sysCmd = Globals().SysCmd;
  if (sysCmd == nullptr) return nullptr;
  return reinterpret_cast<QLSysCmdRegisterWindowProc>(GetProcAddressByOrdinal(sysCmd->Handle(), kSysCmdRegisterWindowProc));
}

// Whether `className` is one of the classes a keyboard setting lists
// (separated by commas, semicolons or blanks).
bool Lists(const QLString& list, const QLString& className) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of(",; \t|", start);
    if (end == std::string::npos) end = list.size();
    if (end > start && list.compare(start, end - start, className) == 0) return true;
    start = end + 1;
  }
  return false;
}

// "Columns[3].Caption" -> 3; -1 for any other property.
int ColumnOfProperty(const QLString& property) {
  static const QLString prefix = "Columns[";
  static const QLString suffix = "].Caption";
  if (property.size() <= prefix.size() + suffix.size() || property.compare(0, prefix.size(), prefix) != 0 ||
      property.compare(property.size() - suffix.size(), suffix.size(), suffix) != 0)
    return -1;
  QLString digits = property.substr(prefix.size(), property.size() - prefix.size() - suffix.size());
  return static_cast<int>(digits.ToIntDef(-1));
}

// A built-in text of a window in the operator's character set: GBK as it
// stands; otherwise the resource library's mapped text, or for Big5 the
// text in traditional characters. A text that cannot be converted stays as
// it is rather than going blank.
QLString InOperatorCharset(const QLString& text) {
  if (text.empty()) return text;
  QLString mapped = GetMappedString(text);
  return mapped.empty() ? text : mapped;
}

// Every text a window declares for the operator (captions, hints, list
// column titles, radio items) in the operator's character set. The host
// reads a window's texts in that set, so a window the resource data does
// not translate must not hand it GBK under Big5.
void ConvertBuiltInTexts(TQLFormRoot& root) {
  const int charset = GetCurrentCharset();
  if (charset == kCharsetGbk) return;
  // The controls' own texts (a list's row count, a field's messages, the
  // amount in words) follow the operator's language too, unless the window
  // chose another one for a control.
  const TLanguageType language = charset == kCharsetBig5 ? ltBIG : ltAnsi;
  auto convert = [language](TQLControl& control) {
    if (auto* edit = dynamic_cast<TQLEdit*>(&control)) {
      if (edit->Language() == ltGB) edit->SetLanguage(language);
    }
    if (!control.Caption().empty()) control.SetCaption(InOperatorCharset(control.Caption()));
    if (!control.Hint().empty()) control.SetHint(InOperatorCharset(control.Hint()));
    if (auto* list = dynamic_cast<TQLListView*>(&control)) {
      if (list->Language == ltGB) list->Language = language;
      list->Title = InOperatorCharset(list->Title);
      for (size_t i = 0; i < list->Columns().size(); ++i) {
        const QLString caption = list->Columns()[i].Caption;
        if (!caption.empty()) list->SetColumnCaption(static_cast<int>(i), InOperatorCharset(caption));
      }
    } else if (auto* radio = dynamic_cast<TQLRadioGroup*>(&control)) {
      QLStringVector items;
      for (const QLString& item : radio->Items()) items.push_back(InOperatorCharset(item));
      const int index = radio->ItemIndex();
      radio->SetItems(items);
      radio->SetItemIndex(index);
    }
  };
  convert(root);
  root.ForEachDescendant(convert);
}

}  // namespace

TBaseTemplateFrm* FindTemplateWindow(QLHandle handle) {
  std::lock_guard<std::mutex> lock(Live().Mutex);
  for (TBaseTemplateFrm* window : Live().Windows)
    if (window->Handle() == handle) return window;
  return nullptr;
}

intptr_t QL_STDCALL TemplateWindowProc(void*, void* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
  TBaseTemplateFrm* window = FindTemplateWindow(hwnd);
  return window != nullptr ? window->WndProc(message, wParam, lParam) : 0;
}

void TBaseTemplateFrm::SetScreenSize(int width, int height) {
  Screen().Width = width;
  Screen().Height = height;
}

void TBaseTemplateFrm::SetMinimizeApplicationHandler(std::function<void()> handler) {
  MinimizeApplicationHandler() = std::move(handler);
}

TBaseTemplateFrm::TBaseTemplateFrm() {
  {
    std::lock_guard<std::mutex> lock(Live().Mutex);
    Live().Windows.insert(this);
  }
  root_.OnModalResult = [this](int result) { SetModalResult(result); };

  long long ppi = GetSessionValue("UserInfo.PixelsPerInch").ToIntDef(0);
  if (ppi > 0) PixelsPerInch = static_cast<int>(ppi);
  if (TSysProperty* sysProperty = Globals().SysProperty)
    sysProperty->GetPattern(patterns_, GetSessionValue("UserInfo.Pattern"));
  QLString imageDir = GetSessionValue("LocalFile.ImgDir");
  if (!imageDir.empty()) {
    std::filesystem::path icon = std::filesystem::path(std::string(imageDir)) / "logoico.ico";
    std::error_code ignored;
    if (std::filesystem::is_regular_file(icon, ignored)) IconFile = icon.string();
  }
  Borderless = IsFlagSet(GetSessionValue("CLINTVER.ISNEWVER"));
  enterSimulateTab_ = IsFlagSet(GetSessionValue("UserInfo.EnterSimulateTab"));
  upDownSimulateTab_ = IsFlagSet(GetSessionValue("UserInfo.UpDownSimulateTab"));
  supportEnter_ = GetSessionValue("control.supportenter");
  supportUpDown_ = GetSessionValue("control.supportupdown");
}

TBaseTemplateFrm::~TBaseTemplateFrm() {
  if (releaseTimer_ != 0) WindowSystem().KillTimer(releaseTimer_);
  if (procRegistered_) {
    if (QLSysCmdRegisterWindowProc reg = RegisterWindowProcEntry()) {
      char err[QL_ERROR_TEXT_SIZE] = {};
      reg(Handle(), nullptr, nullptr, err);
    }
  }
  std::lock_guard<std::mutex> lock(Live().Mutex);
  Live().Windows.erase(this);
}

void TBaseTemplateFrm::SendToHost(unsigned message, uintptr_t wParam, intptr_t lParam) {
  SendHostMessage(message, wParam, lParam);
}

void TBaseTemplateFrm::SendTextToHost(unsigned message, uintptr_t wParam, const QLString& text) {
  SendHostText(message, wParam, text);
}

void TBaseTemplateFrm::Place() {
  if (placed_) return;
  placed_ = true;
  if (Borderless) {
    // The host embeds the window: no frame, at its client origin.
    Top = 0;
    Left = 0;
    Height = ClientHeight;
  } else {
    Top = (Screen().Height - Height) / 2;
    Left = (Screen().Width - Width) / 2;
  }
}

void TBaseTemplateFrm::Create() {
  if (created_) return;
  created_ = true;
  Place();
  if (QLSysCmdRegisterWindowProc reg = RegisterWindowProcEntry()) {
    char err[QL_ERROR_TEXT_SIZE] = {};
    procRegistered_ = reg(Handle(), &TemplateWindowProc, nullptr, err);
  }
  FormCreate();
}

void TBaseTemplateFrm::FormCreate() {
  SendToHost(kMsgFormCreated, reinterpret_cast<uintptr_t>(Handle()), 0);
  try {
    // First the built-in texts, so that a window the resource data
    // translates only in part still reads in one character set.
    ConvertBuiltInTexts(root_);
  } catch (const TException&) {
    // Without a resource library there is no other character set either.
  }
  try {
    SetComponentsStrings();
  } catch (const std::exception& e) {
    // A window without translations still works with its own texts; the
    // developer who ships it has to collect them.
    ModuleLog(QLString("::FormCreate::SetComponetsStrings() failed with message:\r\n") + e.what() +
              "\r\nPlease use ZidOroZeru to collect the string resources!");
  }
}

void TBaseTemplateFrm::SetComponentsStrings() {
  std::vector<QLString> classes;
  if (!TranslatedAs().empty()) classes.push_back(TranslatedAs());
  classes.push_back(ClassName());
  for (const QLString& windowClass : classes) ApplyTranslations(windowClass);
}

void TBaseTemplateFrm::ApplyTranslations(const QLString& windowClass) {
  for (const QLProperty& record : GetVCLString(windowClass)) {
    const QLString control = record.GetValue("control");
    const QLString property = record.GetValue("property");
    const QLString content = record.GetValue("content");
    TQLControl* target = (control.empty() || control == windowClass) ? &root_ : root_.Find(control);
    if (target == nullptr) continue;
    if (property == "Caption") {
      target->SetCaption(content);
    } else if (property == "Hint") {
      target->SetHint(content);
    } else if (auto* list = dynamic_cast<TQLListView*>(target)) {
      if (property == "Title") {
        list->Title = content;
        continue;
      }
      int column = ColumnOfProperty(property);
      if (column >= 0) list->SetColumnCaption(column, content);
    }
  }
}

void TBaseTemplateFrm::AttachMessageSinks() {
  // The fields' own messages (a failed check on leaving) show as error
  // boxes captioned with the window's title.
  messageSink_ = std::make_unique<TWindowMessageSink>(WindowSystem(), Caption());
  root_.ForEachDescendant([&](TQLControl& c) {
    if (auto* edit = dynamic_cast<TQLEdit*>(&c)) edit->SetMessageSink(messageSink_.get());
  });
}

void TBaseTemplateFrm::Show() {
  if (showing_) return;
  Create();
  modal_ = false;
  modalResult_ = 0;
  showing_ = true;
  AttachMessageSinks();
  FormShow();
  WindowSystem().ShowWindow(*this, false);
}

int TBaseTemplateFrm::ShowModal() {
  if (showing_) throw TException("Cannot make a visible window modal");
  Create();
  modal_ = true;
  modalResult_ = 0;
  showing_ = true;
  AttachMessageSinks();
  FormShow();
  int result = IDCANCEL;
  try {
    result = WindowSystem().ShowWindow(*this, true);
  } catch (...) {
    showing_ = false;
    FormClose();
    modal_ = false;
    throw;
  }
  if (modalResult_ != 0)
    result = modalResult_;
  else
    modalResult_ = result;
  showing_ = false;
  FormClose();
  modal_ = false;
  return result;
}

void TBaseTemplateFrm::SetModalResult(int result) {
  if (result == 0) return;
  modalResult_ = result;
  if (modal_ && showing_) WindowSystem().CloseWindow(*this);
}

void TBaseTemplateFrm::Close() {
  if (!showing_) return;
  if (modal_) {
    SetModalResult(IDCANCEL);
    return;
  }
  showing_ = false;
  FormClose();
  WindowSystem().CloseWindow(*this);
  ReleaseLater();
}

void TBaseTemplateFrm::ReleaseLater() {
  bool owned = false;
  for (const auto& window : ModuleApplication().Windows())
    if (window.get() == this) owned = true;
  if (!owned || releaseTimer_ != 0) return;
  // Close often runs inside one of this window's own handlers; the window
  // is freed once that handler has returned to the window system.
  releaseTimer_ = WindowSystem().SetTimer(0, [this] {
    WindowSystem().KillTimer(releaseTimer_);
    releaseTimer_ = 0;
    ModuleApplication().CloseWindow(this);
  });
}

void TBaseTemplateFrm::FormShow() {
  const uintptr_t handle = reinterpret_cast<uintptr_t>(Handle());
  if (modal_) {
    ModuleLog("Send Modal WM_SHOWFORM  ");
    SendToHost(kMsgShowForm, handle, 1);
  } else {
    SendToHost(kMsgShowSubWindow, reinterpret_cast<uintptr_t>(static_cast<TWindowModel*>(this)), 0);
    ModuleLog("Send Normal WM_SHOWFORM  ");
    SendToHost(kMsgShowForm, handle, 0);
  }
}

void TBaseTemplateFrm::FormClose() {
  const uintptr_t handle = reinterpret_cast<uintptr_t>(Handle());
  if (modal_) {
    ModuleLog("Send Modal WM_CLOSEFORM  ");
    SendToHost(kMsgCloseForm, handle, 1);
  } else {
    ModuleLog("Send Normal WM_CLOSESUBWINDOW  and WM_CLOSEFORM  ");
    SendToHost(kMsgCloseSubWindow, reinterpret_cast<uintptr_t>(static_cast<TWindowModel*>(this)), 0);
    SendToHost(kMsgCloseForm, handle, 0);
  }
}

intptr_t TBaseTemplateFrm::WndProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kMsgCloseShowModalForm:
      ModuleLog("Receive WM_CLOSESHOWMODALFORM");
      if (modal_ && showing_)
        SetModalResult(IDCANCEL);
      else
        Close();
      return 0;
    case kMsgRefresh:
      ModuleLog("Receive WM_REFRESH LOWORD:" + QLString::FromInt(static_cast<long long>(wParam & 0xFFFF)) +
                " HIWORD:" + QLString::FromInt(static_cast<long long>((wParam >> 16) & 0xFFFF)));
      return 0;
    default:
      return 0;
  }
}

void TBaseTemplateFrm::Resize(int width, int height) {
  QLString before = QLString::FromInt(Width) + "*" + QLString::FromInt(Height);
  Width = width;
  Height = height;
  ModuleLog("Send WM_CHANGESIZE  bef:" + before + " after: " + QLString::FromInt(width) + "*" +
            QLString::FromInt(height));
  // As the platform's size message carries them: the kind of change (0,
  // restored) and the client size, width in the low word.
  SendToHost(kMsgChangeSize, 0, static_cast<intptr_t>(((height & 0xFFFF) << 16) | (width & 0xFFFF)));
}

void TBaseTemplateFrm::Activate(bool active, bool minimized, uintptr_t wParam, intptr_t lParam) {
  if (!active || minimized) return;
  if (activationNotice_) {
    ModuleLog("Send WM_ACTIVATE 320 Message");
    SendToHost(kMsgFormActivate, wParam, lParam);
  }
  activationNotice_ = true;
}

void TBaseTemplateFrm::MouseWheel(uintptr_t wParam, intptr_t lParam) {
  ModuleLog("Send WM_FORMMOUSEWHEEL");
  SendToHost(kMsgFormMouseWheel, wParam, lParam);
}

void TBaseTemplateFrm::MinimizeCommand() {
  if (MinimizeApplicationHandler()) MinimizeApplicationHandler()();
}

bool TBaseTemplateFrm::FocusControl(TQLControl& control) { return MoveFocus(active_, control); }

bool TBaseTemplateFrm::SelectNext(bool forward) {
  std::vector<TQLControl*> stops;
  root_.ForEachDescendant([&](TQLControl& c) {
    if (c.TabStop() && c.Showing() && c.EffectivelyEnabled()) stops.push_back(&c);
  });
  if (stops.empty()) return false;
  int count = static_cast<int>(stops.size());
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (stops[static_cast<size_t>(i)] == active_) at = i;
  int next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
  return FocusControl(*stops[static_cast<size_t>(next)]);
}

bool TBaseTemplateFrm::MovesOn(int key) const {
  if (active_ == nullptr) return false;
  if (key == VK_RETURN) return enterSimulateTab_ && Lists(supportEnter_, active_->ClassName());
  if (key == VK_UP || key == VK_DOWN) return upDownSimulateTab_ && Lists(supportUpDown_, active_->ClassName());
  return false;
}

bool TBaseTemplateFrm::KeyDown(int key, bool ctrl) {
  if (WindowKey(key, ctrl)) return true;
  if (ctrl || !MovesOn(key)) return false;
  return SelectNext(key != VK_UP);
}

bool TBaseTemplateFrm::PressAccelerator(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  TQLButton* target = nullptr;
  root_.ForEachDescendant([&](TQLControl& c) {
    auto* button = dynamic_cast<TQLButton*>(&c);
    if (target == nullptr && button != nullptr && button->Showing() && button->EffectivelyEnabled() &&
        button->Accelerator() == letter)
      target = button;
  });
  return target != nullptr && target->Click();
}

void TBaseTemplateFrm::CheckFields(TQLControl& container) {
  TQLControl* failing = nullptr;
  QLString message = PanelCheckMessage(container, active_, failing);
  if (message.empty()) return;
  // The failing field takes the focus whatever the focused one thinks of
  // its own value: the operator has to see where the problem is.
  if (failing != active_) {
    active_ = failing;
    failing->FocusEnter();
  }
  throw TException(message);
}

bool TBaseTemplateFrm::CheckPanel(TQLControl& container) {
  try {
    CheckFields(container);
    return true;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return false;
  }
}

void TBaseTemplateFrm::ShowErrorText(const QLString& text) {
  WindowSystem().MessageBox(MessageWords(text), Caption(), MB_OK | MB_ICONERROR);
}

void TBaseTemplateFrm::ShowInfoText(const QLString& text) {
  WindowSystem().MessageBox(MessageWords(text), Caption(), MB_OK | MB_ICONINFORMATION);
}
