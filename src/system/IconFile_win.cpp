#include "system/IconFile_win.h"

#include <cstdint>
#include <vector>

#include "system/Handle_win.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool SaveIconToFile(HICON icon, const std::u16string& file) {
  ICONINFO info{};
  if (!icon || !::GetIconInfo(icon, &info)) return false;
  UniqueBitmap color(info.hbmColor);
  UniqueBitmap mask(info.hbmMask);
  BITMAP bitmap{};
  if (!color || !::GetObjectW(color.get(), sizeof(bitmap), &bitmap)) return false;
  const int width = bitmap.bmWidth;
  const int height = bitmap.bmHeight;
  if (width <= 0 || height <= 0 || width > 256 || height > 256) return false;

  HDC screen = ::GetDC(nullptr);
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = height;  // bottom-up, as the file stores it
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  const bool gotPixels = ::GetDIBits(screen, color.get(), 0, height, pixels.data(), &header, DIB_RGB_COLORS) == height;

  // The AND mask: one bit per pixel, rows padded to 32 bits; bit set = transparent.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } maskInfo{};
  maskInfo.header = header.bmiHeader;
  maskInfo.header.biBitCount = 1;
  const size_t maskStride = static_cast<size_t>((width + 31) / 32) * 4;
  std::vector<uint8_t> maskBits(maskStride * height, 0);
  const bool gotMask = mask && ::GetDIBits(screen, mask.get(), 0, height, maskBits.data(),
                                           reinterpret_cast<BITMAPINFO*>(&maskInfo), DIB_RGB_COLORS) == height;
  ::ReleaseDC(nullptr, screen);
  if (!gotPixels) return false;

  // Icons without alpha take their transparency from the mask.
  bool hasAlpha = false;
  for (size_t i = 3; i < pixels.size(); i += 4) hasAlpha |= pixels[i] != 0;
  if (!hasAlpha) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool transparent = gotMask && (maskBits[y * maskStride + x / 8] & (0x80 >> (x % 8)));
        pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = transparent ? 0 : 255;
      }
  }
  if (!gotMask) {  // derive the mask from alpha
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] == 0)
          maskBits[y * maskStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }

  const uint32_t imageBytes = static_cast<uint32_t>(40 + pixels.size() + maskBits.size());
  std::vector<uint8_t> out;
  out.reserve(22 + imageBytes);
  Put16(out, 0);  // ICONDIR
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(static_cast<uint8_t>(width == 256 ? 0 : width));  // ICONDIRENTRY
  out.push_back(static_cast<uint8_t>(height == 256 ? 0 : height));
  out.push_back(0);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, imageBytes);
  Put32(out, 22);
  Put32(out, 40);  // BITMAPINFOHEADER with the doubled height of icon images
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height * 2));
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  out.insert(out.end(), pixels.begin(), pixels.end());
  out.insert(out.end(), maskBits.begin(), maskBits.end());

  UniqueFileHandle handle(
      ::CreateFileW(W(file), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return handle && ::WriteFile(handle.get(), out.data(), static_cast<DWORD>(out.size()), &written, nullptr) &&
         written == out.size();
}

}  // namespace tvr
