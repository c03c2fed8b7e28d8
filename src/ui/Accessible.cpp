#include "ui/Accessible.h"

#include <new>
#include <utility>

#include "system/ComPtr_win.h"
#include "system/WinText_win.h"
#include "ui/Controls.h"

namespace vexa {

namespace {

constexpr wchar_t kOwnerProperty[] = L"FXAccessibleOwner";

BSTR ToBstr(const std::u16string& text) {
  return ::SysAllocStringLen(tvr::W(text), static_cast<UINT>(text.size()));
}

// Text answers: S_FALSE with a null string when there is nothing to tell.
HRESULT TextAnswer(const std::u16string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = ToBstr(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
bool IsItem(const VARIANT& child) { return child.vt == VT_I4 && child.lVal > 0; }

// The client object of one window. It holds the window handle, never the control: a screen
// reader may keep the object after the window is gone, and then gets "not connected".
class FXAccessibleObject final : public IAccessible, public IOleWindow {
 public:
  FXAccessibleObject(HWND hwnd, tvr::ComPtr<IAccessible> standard) : hwnd_(hwnd), standard_(std::move(standard)) {}

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (riid == __uuidof(IOleWindow)) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = ::InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IOleWindow: WindowFromAccessibleObject asks this.
  STDMETHODIMP GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = hwnd_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IDispatch: clients of MSAA call the vtable; scripting is not offered.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  STDMETHODIMP get_accParent(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    if (standard_) return standard_->get_accParent(out);
    return ::AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                        reinterpret_cast<void**>(out));
  }

  STDMETHODIMP get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    FXControl* c = Control();
    if (!c) return CO_E_OBJNOTCONNECTED;
    if (const int items = c->AccessibleItemCount(); items > 0) {
      *count = items;
      return S_OK;
    }
    for (HWND h = ::GetWindow(hwnd_, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) ++*count;
    return S_OK;
  }

  STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    FXControl* c = Control();
    if (!c) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4 || child.lVal < 1) return E_INVALIDARG;
    if (c->AccessibleItemCount() > 0) return child.lVal <= c->AccessibleItemCount() ? S_FALSE : E_INVALIDARG;
    // Child windows in window order, as the system's client object counts them.
    long n = 0;
    for (HWND h = ::GetWindow(hwnd_, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (++n == child.lVal) {
        return ::AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                            reinterpret_cast<void**>(out));
      }
    }
    return E_INVALIDARG;
  }

  STDMETHODIMP get_accName(VARIANT child, BSTR* out) override {
    return Describe(child, out, [](const FXAccessibleDescription& d) { return d.Name; });
  }
  STDMETHODIMP get_accValue(VARIANT child, BSTR* out) override {
    return Describe(child, out, [](const FXAccessibleDescription& d) { return d.Value; });
  }
  STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override {
    return Describe(child, out, [](const FXAccessibleDescription& d) { return d.Description; });
  }
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override {
    return Describe(child, out, [](const FXAccessibleDescription& d) { return d.DefaultAction; });
  }
  STDMETHODIMP get_accHelp(VARIANT, BSTR* out) override { return TextAnswer({}, out); }
  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return Describe(child, out, [](const FXAccessibleDescription& d) { return d.KeyboardShortcut; });
  }

  STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override {
    return DescribeNumber(child, out, [](const FXAccessibleDescription& d) { return d.Role; });
  }
  STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
    return DescribeNumber(child, out, [](const FXAccessibleDescription& d) { return d.State; });
  }

  STDMETHODIMP get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    HWND focus = ::GetFocus();
    if (focus == hwnd_ || (focus && AccessibleOwner(focus) == Control() && ::IsChild(hwnd_, focus))) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
      return S_OK;
    }
    if (focus && ::IsChild(hwnd_, focus)) {
      out->vt = VT_DISPATCH;
      return ::AccessibleObjectFromWindow(focus, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                          reinterpret_cast<void**>(&out->pdispVal));
    }
    return S_FALSE;
  }

  STDMETHODIMP get_accSelection(VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    return S_FALSE;
  }

  STDMETHODIMP accSelect(long flags, VARIANT child) override {
    if (!Alive()) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child)) return E_INVALIDARG;
    if (flags & SELFLAG_TAKEFOCUS) {
      ::SetFocus(hwnd_);
      return S_OK;
    }
    return S_FALSE;
  }

  STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    FXControl* c = Control();
    if (!c) return CO_E_OBJNOTCONNECTED;
    RECT r{};
    if (IsItem(child)) {
      if (child.lVal > c->AccessibleItemCount()) return E_INVALIDARG;
      r = c->AccessibleItemRect(child.lVal - 1);
    } else if (IsSelf(child)) {
      ::GetClientRect(hwnd_, &r);
      ::MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else {
      return E_INVALIDARG;
    }
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }

  STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    FXControl* c = Control();
    if (!c) return CO_E_OBJNOTCONNECTED;
    const int items = c->AccessibleItemCount();
    if (items > 0) {
      long target = 0;
      const long from = start.vt == VT_I4 ? start.lVal : -1;
      if (from == CHILDID_SELF && direction == NAVDIR_FIRSTCHILD) target = 1;
      if (from == CHILDID_SELF && direction == NAVDIR_LASTCHILD) target = items;
      if (from > 0 && (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT)) {
        target = from + 1;
      }
      if (from > 0 && (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT)) {
        target = from - 1;
      }
      if (target < 1 || target > items) return S_FALSE;
      out->vt = VT_I4;
      out->lVal = target;
      return S_OK;
    }
    if (standard_) return standard_->accNavigate(direction, start, out);
    return S_FALSE;
  }

  STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    FXControl* c = Control();
    if (!c) return CO_E_OBJNOTCONNECTED;
    const POINT p{x, y};
    for (int i = 0; i < c->AccessibleItemCount(); ++i) {
      const RECT r = c->AccessibleItemRect(i);
      if (::PtInRect(&r, p)) {
        out->vt = VT_I4;
        out->lVal = i + 1;
        return S_OK;
      }
    }
    if (standard_) return standard_->accHitTest(x, y, out);
    RECT r{};
    ::GetWindowRect(hwnd_, &r);
    if (!::PtInRect(&r, p)) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
    return S_OK;
  }

  STDMETHODIMP accDoDefaultAction(VARIANT child) override {
    FXControl* c = Control();
    if (!c) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(child)) return E_INVALIDARG;
    if (c->AccessibleDescription().DefaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
    // Posted: the call may come from another process while this one waits in a handler.
    ::PostMessageW(c->Handle(), BM_CLICK, 0, 0);
    return S_OK;
  }

  STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  bool Alive() const { return ::IsWindow(hwnd_) != FALSE; }
  FXControl* Control() const { return Alive() ? AccessibleOwner(hwnd_) : nullptr; }

  HRESULT Description(const VARIANT& child, FXAccessibleDescription& d) const {
    FXControl* c = Control();
    if (!c) return CO_E_OBJNOTCONNECTED;
    if (IsSelf(child)) {
      d = c->AccessibleDescription();
      return S_OK;
    }
    if (IsItem(child) && child.lVal <= c->AccessibleItemCount()) {
      c->DescribeAccessibleItem(child.lVal - 1, d);
      return S_OK;
    }
    return E_INVALIDARG;
  }

  template <typename Field>
  HRESULT Describe(const VARIANT& child, BSTR* out, Field field) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    FXAccessibleDescription d;
    if (const HRESULT hr = Description(child, d); hr != S_OK) return hr;
    return TextAnswer(field(d), out);
  }

  template <typename Field>
  HRESULT DescribeNumber(const VARIANT& child, VARIANT* out, Field field) const {
    if (!out) return E_POINTER;
    ::VariantInit(out);
    FXAccessibleDescription d;
    if (const HRESULT hr = Description(child, d); hr != S_OK) return hr;
    out->vt = VT_I4;
    out->lVal = field(d);
    return S_OK;
  }

  LONG refs_ = 1;
  HWND hwnd_;
  tvr::ComPtr<IAccessible> standard_;
};

}  // namespace

void SetAccessibleOwner(HWND hwnd, FXControl* control) {
  if (hwnd) ::SetPropW(hwnd, kOwnerProperty, control);
}

void ClearAccessibleOwner(HWND hwnd) {
  if (hwnd) ::RemovePropW(hwnd, kOwnerProperty);
}

FXControl* AccessibleOwner(HWND hwnd) { return static_cast<FXControl*>(::GetPropW(hwnd, kOwnerProperty)); }

LRESULT AccessibleObjectResult(HWND hwnd, WPARAM wp) {
  if (!AccessibleOwner(hwnd)) return 0;
  // The system's object knows the window's place among its siblings; ours adds what it is.
  tvr::ComPtr<IAccessible> standard;
  if (FAILED(::CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible), standard.put_void()))) {
    standard.reset();
  }
  // Made with one reference, which the owner adopts; the result holds its own.
  const tvr::ComPtr<IAccessible> object(new (std::nothrow) FXAccessibleObject(hwnd, std::move(standard)));
  if (!object) return 0;
  const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wp, object.get());
  return result < 0 ? 0 : result;
}

void NotifyAccessible(DWORD event, HWND hwnd, LONG child) {
  if (hwnd) ::NotifyWinEvent(event, hwnd, OBJID_CLIENT, child);
}

}  // namespace vexa
