#include "ui/DialogIcon.h"

#include <cmath>

#include "ui/Dialogs.h"

namespace vexa {

FXDialogIcon::FXDialogIcon(FXControl* parent, FXDialogKind kind) : FXControl(parent, L"FXDialogIcon"), Kind(kind) {}

LRESULT FXDialogIcon::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return FXControl::HandleMessage(msg, wp, lp);
}

void FXDialogIcon::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_GRAPHIC;
  d.State |= STATE_SYSTEM_READONLY;
  // Named by its kind, as the toolkit names its default actions.
  switch (Kind) {
    case FXDialogKind::Information: d.Name = u"Information"; break;
    case FXDialogKind::Error: d.Name = u"Error"; break;
    case FXDialogKind::Question: d.Name = u"Question"; break;
    case FXDialogKind::Success: d.Name = u"Success"; break;
    case FXDialogKind::Warning: d.Name = u"Warning"; break;
    case FXDialogKind::Star: d.Name = u"Star"; break;
    case FXDialogKind::None: break;
  }
}

void FXDialogIcon::Paint(FXCanvas& c) {
  c.Clear(BackgroundColor());
  const float size = static_cast<float>(std::min(c.Width(), c.Height())) - 2;
  Gdiplus::RectF r(1, 1, size, size);
  const float cx = r.X + size / 2, cy = r.Y + size / 2, u = size / 50.0f;
  FXColor fill = 0;
  switch (Kind) {
    case FXDialogKind::Information: fill = 0xC4672F; break;  // blue
    case FXDialogKind::Question: fill = 0xC4672F; break;
    case FXDialogKind::Error: fill = 0x2B1CC4; break;        // red
    case FXDialogKind::Warning: fill = 0x00B4F0; break;      // amber
    case FXDialogKind::Success: fill = 0x107C10; break;      // green
    case FXDialogKind::Star: fill = 0x00B9FF; break;         // gold
    case FXDialogKind::None: return;
  }
  const FXColor ink = Kind == FXDialogKind::Warning ? 0x000000 : 0xFFFFFF;
  if (Kind == FXDialogKind::Star) {
    Gdiplus::PointF pts[10];
    for (int i = 0; i < 10; ++i) {
      const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
      const float rad = (i % 2 ? 0.42f : 1.0f) * size / 2;
      pts[i] = Gdiplus::PointF(cx + rad * static_cast<float>(std::cos(a)), cy + 2 * u + rad * static_cast<float>(std::sin(a)));
    }
    Gdiplus::SolidBrush brush(ToGdip(fill));
    c.G().FillPolygon(&brush, pts, 10);
    return;
  }
  if (Kind == FXDialogKind::Warning) {
    Gdiplus::PointF tri[3] = {{cx, r.Y + 2 * u}, {r.X + size, r.Y + size - 3 * u}, {r.X, r.Y + size - 3 * u}};
    Gdiplus::SolidBrush brush(ToGdip(fill));
    Gdiplus::Pen round(ToGdip(fill), 5 * u);
    round.SetLineJoin(Gdiplus::LineJoinRound);
    c.G().FillPolygon(&brush, tri, 3);
    c.G().DrawPolygon(&round, tri, 3);
    c.Line(cx, cy - 8 * u, cx, cy + 6 * u, ink, 4.5f * u);
    c.FillEllipse(Gdiplus::RectF(cx - 2.6f * u, cy + 11 * u, 5.2f * u, 5.2f * u), ink);
    return;
  }
  c.FillEllipse(r, fill);
  switch (Kind) {
    case FXDialogKind::Information:
      c.Line(cx, cy - 3 * u, cx, cy + 12 * u, ink, 4.5f * u);
      c.FillEllipse(Gdiplus::RectF(cx - 3 * u, cy - 14 * u, 6 * u, 6 * u), ink);
      break;
    case FXDialogKind::Error:
      c.Line(cx - 9 * u, cy - 9 * u, cx + 9 * u, cy + 9 * u, ink, 4.5f * u);
      c.Line(cx - 9 * u, cy + 9 * u, cx + 9 * u, cy - 9 * u, ink, 4.5f * u);
      break;
    case FXDialogKind::Success:
      c.Line(cx - 11 * u, cy + 1 * u, cx - 3 * u, cy + 9 * u, ink, 4.5f * u);
      c.Line(cx - 3 * u, cy + 9 * u, cx + 12 * u, cy - 8 * u, ink, 4.5f * u);
      break;
    case FXDialogKind::Question: {
      Gdiplus::Pen pen(ToGdip(ink), 4.5f * u);
      pen.SetStartCap(Gdiplus::LineCapRound);
      pen.SetEndCap(Gdiplus::LineCapRound);
      c.G().DrawArc(&pen, cx - 8 * u, cy - 15 * u, 16 * u, 15 * u, 180, 250);
      c.Line(cx + 1 * u, cy + 0.5f * u, cx, cy + 5 * u, ink, 4.5f * u);
      c.FillEllipse(Gdiplus::RectF(cx - 3 * u, cy + 9 * u, 6 * u, 6 * u), ink);
      break;
    }
    default:
      break;
  }
}

}  // namespace vexa
