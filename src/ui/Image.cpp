#include "ui/Image.h"

#include <objbase.h>

#include <cstring>
#include <stdexcept>

#include "system/ComPtr_win.h"
#include "system/Handle_win.h"

namespace vexa {

CImage::CImage(FXControl* parent) : FXControl(parent, L"CImage") { SetBounds(0, 0, 50, 50); }

CImage::~CImage() = default;

void CImage::LoadFromStream(const std::vector<uint8_t>& bytes) {
  EnsureGdiPlus();
  tvr::UniqueGlobal mem(::GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  if (!mem) throw std::runtime_error("Out of memory loading a picture.");
  void* p = ::GlobalLock(mem.get());
  if (!p) throw std::runtime_error("Out of memory loading a picture.");
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  ::GlobalUnlock(mem.get());
  tvr::ComPtr<IStream> stream;
  if (FAILED(::CreateStreamOnHGlobal(mem.get(), TRUE, stream.put())))
    throw std::runtime_error("Could not read the picture.");
  mem.release();  // the stream frees it
  // The decoded copy owns its pixels, so the stream can go.
  std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream.get()));
  std::unique_ptr<Gdiplus::Bitmap> copy;
  if (decoded && decoded->GetLastStatus() == Gdiplus::Ok) {
    copy = std::make_unique<Gdiplus::Bitmap>(decoded->GetWidth(), decoded->GetHeight(), PixelFormat32bppPARGB);
    Gdiplus::Graphics g(copy.get());
    g.DrawImage(decoded.get(), 0, 0, decoded->GetWidth(), decoded->GetHeight());
  }
  decoded.reset();
  stream.reset();
  if (!copy) throw std::runtime_error("The picture is not a valid image.");
  bitmap_ = std::move(copy);
  Invalidate();
}

int CImage::PictureWidth() const { return bitmap_ ? static_cast<int>(bitmap_->GetWidth()) : 0; }
int CImage::PictureHeight() const { return bitmap_ ? static_cast<int>(bitmap_->GetHeight()) : 0; }

void CImage::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_GRAPHIC;
  d.State |= STATE_SYSTEM_READONLY;
}

void CImage::MouseDown(int x, int y) {
  if (OnMouseDown) OnMouseDown(this, x, y);
}

void CImage::Paint(FXCanvas& c) {
  c.Clear(BackgroundColor());
  if (!bitmap_) return;
  float w = static_cast<float>(bitmap_->GetWidth()), h = static_cast<float>(bitmap_->GetHeight());
  const float cw = static_cast<float>(c.Width()), ch = static_cast<float>(c.Height());
  if (Stretch) {
    if (Proportional) {
      const float k = std::min(cw / w, ch / h);
      w *= k;
      h *= k;
    } else {
      w = cw;
      h = ch;
    }
  } else {
    // Pictures are drawn at the window's scale.
    w = c.Sf(w);
    h = c.Sf(h);
  }
  const float x = Center ? (cw - w) / 2 : 0, y = Center ? (ch - h) / 2 : 0;
  c.G().SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  c.G().DrawImage(bitmap_.get(), Gdiplus::RectF(x, y, w, h));
}

}  // namespace vexa
