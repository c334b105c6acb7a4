/*
 * Draws a display list with GDI, onto a window or into a PNG file. PaintDisplayList does the
 * drawing for both: it fills the background, fits the picture into the target and paints the items
 * in list order, so later ones cover earlier ones. The buffered form and the PNG writer call it on
 * a bitmap in memory, then copy that to the screen or hand its pixels to the Windows imaging
 * component. GDI objects live only as long as the primitive that uses them, except fonts, which
 * last for one painting.
 */
#include "app/win32/DisplayListPainter.h"

#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "app/win32/ComRef.h"
#include "app/win32/WideText.h"

namespace win32 {

namespace {

using namespace pictures;

// The picture holds red in the high byte, GDI in the low one: 0xFF8000 becomes RGB(255, 128, 0),
// which is 0x0080FF as a COLORREF.
COLORREF Colour(TColour colour) {
  return RGB((colour.rgb >> 16) & 0xFF, (colour.rgb >> 8) & 0xFF, colour.rgb & 0xFF);
}

// A GDI object selected into the context for one primitive, then freed.
class TSelected {
public:
  // owned is false for stock objects and for fonts that TFonts keeps, as neither is this object's
  // to delete.
  TSelected(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned) {
    old_ = SelectObject(dc, object);
  }
  ~TSelected() {
    // The old object goes back first, because GDI does not properly free one that is still
    // selected.
    SelectObject(dc_, old_);
    if (owned_) DeleteObject(object_);
  }
  TSelected(const TSelected&) = delete;
  TSelected& operator=(const TSelected&) = delete;

private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
  bool owned_;
};

// The picture's units to the target's pixels.
class TScale {
public:
  TScale(const RECT& target, const TDisplayList& picture) {
    const double width = target.right - target.left;
    const double height = target.bottom - target.top;
    // The smaller ratio keeps the proportions and the rest is split evenly as margins. A 200 by
    // 100 picture in a 400 by 300 target gets min(2, 3) = 2, with 50 pixels free above and below.
    // An empty picture gets 0, which also avoids dividing by zero.
    factor_ = picture.width > 0.0 && picture.height > 0.0
                  ? std::min(width / picture.width, height / picture.height)
                  : 0.0;
    x0_ = target.left + (width - picture.width * factor_) / 2.0;
    y0_ = target.top + (height - picture.height * factor_) / 2.0;
  }
  POINT operator()(TXY p) const {
    return POINT{std::lround(x0_ + p.x * factor_), std::lround(y0_ + p.y * factor_)};
  }
  int Length(double units) const { return static_cast<int>(std::lround(units * factor_)); }
  double Factor() const { return factor_; }

private:
  double factor_ = 0.0;
  double x0_ = 0.0;
  double y0_ = 0.0;
};

HGDIOBJ NewPen(const std::optional<TStroke>& stroke, const TScale& scale) {
  // A null pen draws nothing, so a shape without a stroke has no outline.
  if (!stroke) return GetStockObject(NULL_PEN);
  const LOGBRUSH brush{BS_SOLID, Colour(stroke->colour), 0};
  const DWORD dash = stroke->dash == TDash::kDashed ? PS_DASH : stroke->dash == TDash::kDotted ? PS_DOT : PS_SOLID;
  // At least one pixel, so that a thin line does not vanish from the width calculation when the
  // picture is scaled down.
  const DWORD width = static_cast<DWORD>(std::max(1, scale.Length(stroke->width)));
  return ExtCreatePen(PS_GEOMETRIC | dash | PS_ENDCAP_FLAT | PS_JOIN_ROUND, width, &brush, 0, nullptr);
}

HGDIOBJ NewBrush(const std::optional<TColour>& fill) {
  return fill ? CreateSolidBrush(Colour(*fill)) : GetStockObject(NULL_BRUSH);
}

void Polygon(HDC dc, const std::vector<POINT>& points) {
  ::Polygon(dc, points.data(), static_cast<int>(points.size()));
}

void Paint(HDC dc, const TScale& scale, const TLine& line) {
  TSelected pen(dc, NewPen(line.stroke, scale), true);
  const POINT ends[] = {scale(line.from), scale(line.to)};
  Polyline(dc, ends, 2);
}

void Paint(HDC dc, const TScale& scale, const TPath& path) {
  std::vector<POINT> points;
  for (const TXY& p : path.points) points.push_back(scale(p));
  TSelected pen(dc, NewPen(path.stroke, scale), path.stroke.has_value());
  // An open path is only stroked, and its fill is ignored; Polygon below joins the last point to
  // the first by itself.
  if (!path.closed) {
    Polyline(dc, points.data(), static_cast<int>(points.size()));
    return;
  }
  TSelected brush(dc, NewBrush(path.fill), path.fill.has_value());
  Polygon(dc, points);
}

void Paint(HDC dc, const TScale& scale, const TCircle& circle) {
  TSelected pen(dc, NewPen(circle.stroke, scale), circle.stroke.has_value());
  TSelected brush(dc, NewBrush(circle.fill), circle.fill.has_value());
  const POINT c = scale(circle.centre);
  const int r = scale.Length(circle.radius);
  // Ellipse leaves out the right and bottom edges of its box, hence the 1: centre 10 and radius 5
  // give a box from 5 to 16, which covers 5 to 15, even on both sides.
  Ellipse(dc, c.x - r, c.y - r, c.x + r + 1, c.y + r + 1);
}

// Bearings clockwise from up, y downwards.
TXY OnBearing(TXY centre, double radius, double degrees) {
  // Bearing 0 lies straight above the centre and 90 to its right: radius 10 at 90 degrees gives x
  // + 10 and the same y.
  const double radians = degrees * std::numbers::pi / 180.0;
  return {centre.x + radius * std::sin(radians), centre.y - radius * std::cos(radians)};
}

// The outer arc out, the inner one back (the centre alone for a slice), a
// point every 2 degrees at most.
void Paint(HDC dc, const TScale& scale, const TRingSector& sector) {
  const double sweep = sector.toDegrees - sector.fromDegrees;
  // A sweep of 45 degrees gives ceil(22.5) = 23 steps, so 24 points on each arc. The absolute
  // value lets a sweep run backwards, and the minimum of 2 keeps a narrow sector from becoming a
  // single chord.
  const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 2.0)));
  std::vector<POINT> points;
  for (int i = 0; i <= steps; ++i)
    points.push_back(scale(OnBearing(sector.centre, sector.outerRadius, sector.fromDegrees + sweep * i / steps)));
  if (sector.innerRadius <= 0.0)
    points.push_back(scale(sector.centre));
  else
    for (int i = steps; i >= 0; --i)
      points.push_back(scale(OnBearing(sector.centre, sector.innerRadius, sector.fromDegrees + sweep * i / steps)));
  TSelected pen(dc, GetStockObject(NULL_PEN), false);
  TSelected brush(dc, NewBrush(sector.fill), true);
  Polygon(dc, points);
}

// The fonts of one painting, each made once: making a font is slow.
class TFonts {
public:
  TFonts() = default;
  ~TFonts() {
    for (const auto& [key, font] : fonts_) DeleteObject(font);
  }
  TFonts(const TFonts&) = delete;
  TFonts& operator=(const TFonts&) = delete;

  HFONT Font(int height, bool bold) {
    // A new key starts as a null handle, and the reference lets the font made below be stored
    // straight in the map.
    HFONT& font = fonts_[{height, bold}];
    if (font == nullptr)
      font = CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
    return font;
  }

private:
  std::map<std::pair<int, bool>, HFONT> fonts_;
};

void Paint(HDC dc, const TScale& scale, const TText& text, TFonts& fonts) {
  // The font has to be selected before the metrics are read below, as they describe the context's
  // current font.
  TSelected font(dc, fonts.Font(std::max(1, scale.Length(text.size)), text.bold), false);
  UINT align = text.hAlign == THAlign::kLeft ? TA_LEFT : text.hAlign == THAlign::kCentre ? TA_CENTER : TA_RIGHT;
  POINT at = scale(text.anchor);
  switch (text.vAlign) {
    case TVAlign::kTop: align |= TA_TOP; break;
    case TVAlign::kBaseline: align |= TA_BASELINE; break;
    case TVAlign::kBottom: align |= TA_BOTTOM; break;
    // GDI has no vertical middle alignment, so the text is aligned by its top and moved up half
    // its height: 20 pixels high, it starts 10 above the anchor.
    case TVAlign::kMiddle: {
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      align |= TA_TOP;
      at.y -= metrics.tmHeight / 2;
      break;
    }
  }
  SetTextAlign(dc, align);
  SetTextColor(dc, Colour(text.colour));
  const std::wstring wide = Wide(text.text);
  TextOutW(dc, at.x, at.y, wide.data(), static_cast<int>(wide.size()));
}

}  // namespace

void PaintDisplayList(HDC dc, const RECT& target, const TDisplayList& picture) {
  const HBRUSH background = CreateSolidBrush(Colour(picture.background));
  FillRect(dc, &target, background);
  DeleteObject(background);
  const TScale scale(target, picture);
  // With nothing to scale, the target keeps just its background.
  if (scale.Factor() <= 0.0) return;
  // Saved so that the caller's context gets back its background mode, text alignment and text
  // colour, which the painting changes.
  const int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  {
    TFonts fonts;
    for (const TPrimitive& item : picture.items)
      std::visit(
          [&](const auto& primitive) {
            // Text has its own branch because its Paint also takes the shared fonts.
            if constexpr (std::is_same_v<std::decay_t<decltype(primitive)>, TText>)
              Paint(dc, scale, primitive, fonts);
            else
              Paint(dc, scale, primitive);
          },
          item);
  }  // the fonts go once none is selected
  RestoreDC(dc, saved);
}

void PaintDisplayListBuffered(HDC dc, const RECT& target, const TDisplayList& picture) {
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  if (width <= 0 || height <= 0) return;
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  if (memory == nullptr || bitmap == nullptr) {
    // Short of memory for the buffer: painted straight, flicker and all.
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    PaintDisplayList(dc, target, picture);
    return;
  }
  const HGDIOBJ old = SelectObject(memory, bitmap);
  // The bitmap starts at 0, 0 wherever the target lies; the copy below puts it in the target's
  // place.
  PaintDisplayList(memory, RECT{0, 0, width, height}, picture);
  BitBlt(dc, target.left, target.top, width, height, memory, 0, 0, SRCCOPY);
  // The bitmap must be out of the context before it is deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Writes one pixel per picture unit, rounded and at least 1 by 1, and throws std::runtime_error on
// failure. It does not start COM itself, so the calling thread must have done that.
void WriteDisplayListPng(const TDisplayList& picture, const std::wstring& path) {
  const std::string subject = "writing " + Utf8(path);
  const int width = std::max(1, static_cast<int>(std::lround(picture.width)));
  const int height = std::max(1, static_cast<int>(std::lround(picture.height)));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first, as the encoder takes it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  // The pixels belong to the bitmap, which therefore has to outlive the encoding; both ways out
  // below delete it.
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  const HDC memory = CreateCompatibleDC(nullptr);
  if (bitmap == nullptr || memory == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    throw std::runtime_error(subject + ": no memory for the picture");
  }
  const HGDIOBJ old = SelectObject(memory, bitmap);
  PaintDisplayList(memory, RECT{0, 0, width, height}, picture);
  // GDI may hold drawing calls back in a batch; this finishes them before the pixels are read
  // directly from memory.
  GdiFlush();
  SelectObject(memory, old);
  DeleteDC(memory);

  // Width 5 needs 15 bytes and gets a row of 16, matching how the bitmap lays out its rows.
  const UINT stride = (static_cast<UINT>(width) * 3 + 3) & ~3u;  // rows of whole 32-bit words
  // The file is built under this name and renamed once whole, so a failed encoding leaves an
  // existing picture at path as it was.
  const std::wstring part = path + L".part";
  try {
    TComRef<IWICImagingFactory> factory;
    CheckCom(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.Out())),
             subject, "starting the imaging component");
    {
      TComRef<IWICStream> stream;
      CheckCom(factory->CreateStream(stream.Out()), subject, "creating a stream");
      CheckCom(stream->InitializeFromFilename(part.c_str(), GENERIC_WRITE), subject, "creating the file");
      TComRef<IWICBitmapEncoder> encoder;
      CheckCom(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()), subject,
               "starting the PNG encoder");
      CheckCom(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), subject, "starting the PNG encoder");
      TComRef<IWICBitmapFrameEncode> frame;
      CheckCom(encoder->CreateNewFrame(frame.Out(), nullptr), subject, "adding the picture");
      CheckCom(frame->Initialize(nullptr), subject, "adding the picture");
      CheckCom(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), subject, "sizing the picture");
      // The encoder may replace this with the nearest format it supports, so it is compared again
      // after the call; the pixels are laid out for this format alone.
      WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
      CheckCom(frame->SetPixelFormat(&format), subject, "setting the pixel format");
      if (format != GUID_WICPixelFormat24bppBGR)
        throw std::runtime_error(subject + ": the PNG encoder does not take 24-bit pixels");
      CheckCom(frame->WritePixels(static_cast<UINT>(height), stride, stride * static_cast<UINT>(height),
                                  static_cast<BYTE*>(pixels)),
               subject, "encoding the pixels");
      // The frame has to be committed before the encoder that holds it.
      CheckCom(frame->Commit(), subject, "finishing the picture");
      CheckCom(encoder->Commit(), subject, "finishing the file");
    }  // the file is closed here
    if (!MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
      throw std::runtime_error(subject + ": renaming " + Utf8(part) + " failed (error " +
                               std::to_string(GetLastError()) + ")");
  } catch (...) {
    // Unwinding has released the stream by now, so the unfinished file is no longer held open and
    // can be deleted.
    DeleteObject(bitmap);
    DeleteFileW(part.c_str());
    throw;
  }
  DeleteObject(bitmap);
}

}  // namespace win32
