#pragma once
// One move-only owner for every handle-like Win32 resource.
//   using UniqueHandle = UniqueAny<HANDLE, CloseHandleFn, nullptr>;
// The "empty" value is part of the type, so the difference between a null handle and
// INVALID_HANDLE_VALUE stays explicit.

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace tvr {

template <typename T, auto Close, auto Empty>
class UniqueAny {
 public:
  UniqueAny() = default;
  explicit UniqueAny(T value) : value_(value) {}
  ~UniqueAny() { reset(); }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  T get() const { return value_; }
  explicit operator bool() const { return value_ != Empty(); }
  T release() { return std::exchange(value_, Empty()); }
  void reset(T value = Empty()) {
    if (value_ != Empty()) Close(value_);
    value_ = value;
  }
  // For out-parameters: releases the current value and hands out the slot.
  T* put() {
    reset();
    return &value_;
  }

 private:
  T value_ = Empty();
};

namespace detail {
inline HANDLE NullHandle() { return nullptr; }
inline HANDLE InvalidHandle() { return INVALID_HANDLE_VALUE; }
inline HKEY NullKey() { return nullptr; }
inline HMODULE NullModule() { return nullptr; }
inline void* NullView() { return nullptr; }
inline void CloseHandleFn(HANDLE h) { ::CloseHandle(h); }
inline void FindCloseFn(HANDLE h) { ::FindClose(h); }
inline void RegCloseKeyFn(HKEY k) { ::RegCloseKey(k); }
inline void FreeLibraryFn(HMODULE m) { ::FreeLibrary(m); }
inline void UnmapViewFn(void* v) { ::UnmapViewOfFile(v); }
inline HICON NullIcon() { return nullptr; }
inline HBITMAP NullBitmap() { return nullptr; }
inline void DestroyIconFn(HICON i) { ::DestroyIcon(i); }
inline void DeleteBitmapFn(HBITMAP b) { ::DeleteObject(b); }
inline HGLOBAL NullGlobal() { return nullptr; }
inline void GlobalFreeFn(HGLOBAL g) { ::GlobalFree(g); }
inline PWSTR NullCoTaskText() { return nullptr; }
inline void CoTaskMemFreeFn(PWSTR text) { ::CoTaskMemFree(text); }
}  // namespace detail

// Handles whose failure value is NULL (processes, semaphores, mappings, ...).
using UniqueHandle = UniqueAny<HANDLE, detail::CloseHandleFn, detail::NullHandle>;
// Handles whose failure value is INVALID_HANDLE_VALUE (files, ToolHelp snapshots).
using UniqueFileHandle = UniqueAny<HANDLE, detail::CloseHandleFn, detail::InvalidHandle>;
using UniqueFindHandle = UniqueAny<HANDLE, detail::FindCloseFn, detail::InvalidHandle>;
using UniqueKey = UniqueAny<HKEY, detail::RegCloseKeyFn, detail::NullKey>;
using UniqueModule = UniqueAny<HMODULE, detail::FreeLibraryFn, detail::NullModule>;
using UniqueMapView = UniqueAny<void*, detail::UnmapViewFn, detail::NullView>;
using UniqueIcon = UniqueAny<HICON, detail::DestroyIconFn, detail::NullIcon>;
using UniqueBitmap = UniqueAny<HBITMAP, detail::DeleteBitmapFn, detail::NullBitmap>;
// Memory of GlobalAlloc, until a stream or the clipboard takes it (release()).
using UniqueGlobal = UniqueAny<HGLOBAL, detail::GlobalFreeFn, detail::NullGlobal>;
// Text the shell hands out with CoTaskMemAlloc (paths of IShellItem::GetDisplayName, ...).
using UniqueCoTaskText = UniqueAny<PWSTR, detail::CoTaskMemFreeFn, detail::NullCoTaskText>;

// Runs a one-off clean-up when the scope ends, unless dismissed.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() {
    if (active_) f_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  void Dismiss() { active_ = false; }

 private:
  F f_;
  bool active_ = true;
};

}  // namespace tvr
