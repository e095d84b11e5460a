#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "controls/Form.h"
#include "core/Export.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"
#include "platform/WindowSystem.h"

class TMessageSink;

// Keys a window turns into focus moves (the Windows virtual-key numbers).
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_DOWN = 0x28;

// The base of every window of the module: it ties the window to the host's
// main window. The host learns of the window's creation (1326), showing
// (1225, 1330), size changes (1333), activation (1344), mouse wheel (1331)
// and closing (1226, 1327) by synchronous messages to "MainForm.Handle",
// and may ask the window to close (1425) or refresh (1426). Every send and
// receipt is written to the module log (business/ModuleLog.h).
//
// Life cycle: construction reads the session's layout preferences; the
// first Show or ShowModal runs the creation event (1326, the translated
// control texts of the resource library), then the show event; Close runs
// the close event. A non-modal window that the module's application object
// owns (a window CallFunc opened) is freed after it closes, once control
// is back in the window system's loop; any other window is only hidden and
// may be shown again.
//
// A window's controls are members of the derived class, added to Root()
// (directly or through panels) in its constructor, in tab order.
//
// The window's handle, for the host, is the address of the window model;
// the window also answers messages sent to that handle through the system
// command library (ordinal 20) once it is created.
class KV_EXPORT TBaseTemplateFrm : public TWindowModel {
 public:
  TBaseTemplateFrm();
  ~TBaseTemplateFrm() override;

  QLString ClassName() const override { return "TBaseTemplateFrm"; }
  QLString Caption() const override { return root_.Caption(); }
  void SetCaption(const QLString& caption) { root_.SetCaption(caption); }

  QLHandle Handle() const { return const_cast<TWindowModel*>(static_cast<const TWindowModel*>(this)); }
  // The root of the window's control tree.
  TQLFormRoot& Root() { return root_; }
  // A control of this window by name; nullptr when there is none.
  TQLControl* FindControl(const QLString& name) { return root_.Find(name); }

  // Placement, in pixels. Width and height are the derived window's; the
  // rest is decided at construction and at the first show.
  int Top = 0;
  int Left = 0;
  int Width = 640;
  int Height = 480;
  int ClientHeight = 450;
  bool Borderless = false;   // embedded in the host (new client version)
  int PixelsPerInch = 96;
  QLString IconFile;         // "logoico.ico" of the image folder, when it exists
  const QLPropertyVector& Patterns() const { return patterns_; }
  // The screen the windows are centred on; a renderer sets the real size.
  static void SetScreenSize(int width, int height);

  // Life cycle.
  // The creation event; runs once, at the latest when the window is first
  // shown.
  void Create();
  bool IsCreated() const { return created_; }
  // Shows the window without waiting.
  void Show();
  // A window a menu command opened runs its whole life cycle.
  void Open() override { Show(); }
  // Shows the window and returns when its modal run ends, with its result:
  // the result the window set (SetModalResult, a button's ModalResult,
  // 1425), or else the window system's.
  virtual int ShowModal();
  // Closes the window: a modal run ends with IDCANCEL, a non-modal window
  // runs its close event and (when the module owns it) is freed.
  void Close();
  bool IsShowing() const { return showing_; }
  bool IsModal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  // During a modal run, ends it with `result` (0 does nothing).
  void SetModalResult(int result);

  // Messages the host (or the platform) sends to the window. Returns the
  // answer; messages the window does not know answer 0.
  virtual intptr_t WndProc(unsigned message, uintptr_t wParam, intptr_t lParam);

  // Window events as the platform reports them.
  void Resize(int width, int height);
  // `active`: the window became active (by keyboard or mouse).
  void Activate(bool active, bool minimized, uintptr_t wParam, intptr_t lParam);
  // A mouse click that activates the window landed on a scroll bar: the
  // activation that follows sends no notice.
  void ScrollBarMouseActivate() { activationNotice_ = false; }
  void MouseWheel(uintptr_t wParam, intptr_t lParam);
  // The operator minimises the window: the application is minimised
  // instead, by the handler a host sets (nothing without one).
  void MinimizeCommand();
  static void SetMinimizeApplicationHandler(std::function<void()> handler);

  // Focus and keys.
  TQLControl* ActiveControl() const { return active_; }
  // Moves the focus; false when the control that has it refuses to let it
  // go (a field whose check fails) or `control` cannot take it.
  bool FocusControl(TQLControl& control);
  // The next (or previous) control in tab order that can take the focus,
  // wrapping around; false when there is none.
  bool SelectNext(bool forward);
  // A key the focused control did not use: Enter moves on when the session
  // says "UserInfo.EnterSimulateTab" and the control's class is listed
  // under "control.supportenter"; Up and Down move back and on likewise
  // ("UserInfo.UpDownSimulateTab", "control.supportupdown"). A window's
  // own keys (WindowKey: F5 for a row's details ...) come first. True when
  // the key did something.
  bool KeyDown(int key, bool ctrl = false);
  // Alt + letter: clicks the showing, enabled button whose caption carries
  // that accelerator.
  bool PressAccelerator(char letter);

  // The field check of a container, before a request is built: the focused
  // control first, then every control of the container in order, nested
  // containers included; hidden and disabled controls are skipped. Raises
  // TException with the first failure ("BLBTP01  ;caption" ...) after
  // focusing the failing control.
  void CheckFields(TQLControl& container);
  // The same, showing the failure to the operator; false on a failure.
  bool CheckPanel(TQLControl& container);

  // Shows an error for the operator: a message code with or without
  // parameters (turned into words by the resource library), a literal text,
  // or a server error text.
  void ShowErrorText(const QLString& text);
  // An information message (a code or a literal text).
  void ShowInfoText(const QLString& text);

 protected:
  // The keys a window adds to those of every window (F5 for the selected
  // row's details ...); false for a key it does not use.
  virtual bool WindowKey(int key, bool ctrl) { return false; }

  // A variant that shares its base window's translated texts names the
  // base's class here: its rows apply first, the variant's own after them.
  virtual QLString TranslatedAs() const { return QLString(); }
  // The creation event: 1326, the translated control texts.
  virtual void FormCreate();
  // The show event: 1225 and 1330 (non-modal) or 1330 (modal).
  virtual void FormShow();
  // The close event: 1226 and 1327 (non-modal) or 1327 (modal).
  virtual void FormClose();

  // Applies the window's translated texts (records of "control", "property"
  // and "content") to its controls. Raises what the resource library raises.
  void SetComponentsStrings();
  void ApplyTranslations(const QLString& windowClass);

 private:
  void SendToHost(unsigned message, uintptr_t wParam, intptr_t lParam);
  void SendTextToHost(unsigned message, uintptr_t wParam, const QLString& text);
  void Place();
  void AttachMessageSinks();
  void ReleaseLater();
  bool MovesOn(int key) const;

  TQLFormRoot root_;
  QLPropertyVector patterns_;
  bool created_ = false;
  bool placed_ = false;
  bool showing_ = false;
  bool modal_ = false;
  int modalResult_ = 0;
  bool activationNotice_ = true;
  TQLControl* active_ = nullptr;
  bool enterSimulateTab_ = false;
  bool upDownSimulateTab_ = false;
  QLString supportEnter_;
  QLString supportUpDown_;
  bool procRegistered_ = false;
  int releaseTimer_ = 0;
  std::unique_ptr<TMessageSink> messageSink_;
};

// The live module window whose handle is `handle`, or nullptr.
KV_EXPORT TBaseTemplateFrm* FindTemplateWindow(QLHandle handle);

// A window procedure in the system command library's form (ordinal 21):
// hands a message to the module window `hwnd`; 0 when there is none.
intptr_t QL_STDCALL TemplateWindowProc(void* context, void* hwnd, unsigned message, uintptr_t wParam,
                                       intptr_t lParam);
