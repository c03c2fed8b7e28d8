#include "system/Resources_win.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "system/Handle_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace tvr {

namespace {

PackedResourceFn packedResources = nullptr;

[[noreturn]] void ThrowNotFound(const std::u16string& name) {
  throw std::runtime_error("Resource " + Utf16ToUtf8(name) + " not found");
}

}  // namespace

void SetPackedResources(PackedResourceFn find) { packedResources = find; }

std::span<const uint8_t> ModuleResourceBytes(const std::u16string& name) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC info = ::FindResourceW(module, W(name), RT_RCDATA);
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) ThrowNotFound(name);
  return {static_cast<const uint8_t*>(data), ::SizeofResource(module, info)};
}

std::span<const uint8_t> ResourceBytes(const std::u16string& name) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  if (::FindResourceW(module, W(name), RT_RCDATA) || !packedResources) return ModuleResourceBytes(name);
  std::span<const uint8_t> bytes;
  if (!packedResources(name, bytes)) ThrowNotFound(name);
  return bytes;
}

void SaveResourceToFile(const std::u16string& name, const std::u16string& file) {
  const std::span<const uint8_t> bytes = ResourceBytes(name);
  UniqueFileHandle out(
      ::CreateFileW(W(file), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) ThrowLastError("Cannot create file " + Utf16ToUtf8(file));
  size_t offset = 0;
  while (offset < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - offset, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(out.get(), bytes.data() + offset, chunk, &written, nullptr) || written == 0)
      ThrowLastError("Cannot write file " + Utf16ToUtf8(file));
    offset += written;
  }
}

}  // namespace tvr
