#pragma once
// Screen-reader support (MSAA, which UI Automation bridges): every toolkit control answers
// WM_GETOBJECT for its client object with an IAccessible that tells its name, role, state and
// value. Parent, navigation and hit testing come from the system's standard object for the
// window (CreateStdAccessibleObject); oleacc is delay-loaded, on the first request.

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace vexa {

class FXControl;

// What a screen reader is told about a control (or about one item of a list).
struct FXAccessibleDescription {
  long Role = ROLE_SYSTEM_CLIENT;
  long State = 0;
  std::u16string Name;
  std::u16string Value;
  std::u16string Description;
  std::u16string DefaultAction;
  std::u16string KeyboardShortcut;  // "Alt+N"
};

// The answer to WM_GETOBJECT(OBJID_CLIENT) for a window whose control (or whose owning
// control, for a system edit inside a toolkit control) is registered with
// SetAccessibleOwner; 0 (the system answers) for any other window.
LRESULT AccessibleObjectResult(HWND hwnd, WPARAM wp);

// The control that describes a window to screen readers.
void SetAccessibleOwner(HWND hwnd, FXControl* control);
void ClearAccessibleOwner(HWND hwnd);
FXControl* AccessibleOwner(HWND hwnd);

// Tells screen readers that something about the window's client object changed
// (EVENT_OBJECT_NAMECHANGE, _VALUECHANGE, _STATECHANGE, _SHOW, _FOCUS).
void NotifyAccessible(DWORD event, HWND hwnd, LONG child = CHILDID_SELF);

}  // namespace vexa
