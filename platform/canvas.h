// A drawing surface for the debug board view, with two backends: a recording
// one whose list of operations tests compare, and an SVG one that writes a
// picture a browser opens. Coordinates are pixels, x to the right, y down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel::platform {

// 0xRRGGBB; bits above the low 24 are not drawn.
using Colour = std::int32_t;

constexpr Colour Rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

// Right and bottom edges excluded.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  virtual ~Canvas() = default;

  // The pen strokes lines and arcs, the brush fills, the font writes text.
  Colour PenColour() const { return pen_; }
  void SetPenColour(Colour colour) { pen_ = colour; }
  Colour BrushColour() const { return brush_; }
  void SetBrushColour(Colour colour) { brush_ = colour; }
  Colour FontColour() const { return font_colour_; }
  void SetFontColour(Colour colour) { font_colour_ = colour; }
  int FontSize() const { return font_size_; }  // pixels, the height of a line of text
  void SetFontSize(int pixels) { font_size_ = pixels; }
  const std::string& FontFamily() const { return font_family_; }
  void SetFontFamily(std::string family) { font_family_ = std::move(family); }

  virtual void FillRect(const Rect& rect) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  virtual void FillCircle(int cx, int cy, int radius) = 0;
  // Angles in degrees, counter-clockwise as seen, 0 pointing right; a sweep of
  // 360 or more is the whole circle, a negative sweep runs clockwise.
  virtual void Arc(int cx, int cy, int radius, int start_degrees, int sweep_degrees) = 0;
  // (x, y) is the top left corner of the text; code page 1250 bytes.
  virtual void TextOut(int x, int y, std::string_view text) = 0;

  // Metrics of the fixed-pitch label font, the same on every backend so that
  // a recorded drawing and its picture agree: 0.6 of the font size per
  // character (rounded to the nearest pixel), one font size high.
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;

 private:
  Colour pen_ = 0;
  Colour brush_ = Rgb(255, 255, 255);
  Colour font_colour_ = 0;
  int font_size_ = 10;
  std::string font_family_ = "monospace";
};

// One drawing call with the colour it drew in.
struct DrawOp {
  enum class Kind { kFillRect, kLine, kFillCircle, kArc, kText };
  Kind kind = Kind::kFillRect;
  // FillRect: left, top, right, bottom. Line: x1, y1, x2, y2.
  // FillCircle: cx, cy, radius. Arc: cx, cy, radius, start, sweep. Text: x, y.
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  Colour colour = 0;  // pen, brush or font colour, as the call uses
  int font_size = 0;  // Text only
  std::string text;   // Text only

  friend bool operator==(const DrawOp&, const DrawOp&) = default;
  // "FillRect 20 20 44 44 #DCB35C", "Text 26 27 \"12\" #FFFFFF 10px", ...
  std::string ToString() const;
};

// Keeps every call in order; changing a colour alone records nothing.
class RecordingCanvas : public Canvas {
 public:
  void FillRect(const Rect& rect) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void FillCircle(int cx, int cy, int radius) override;
  void Arc(int cx, int cy, int radius, int start_degrees, int sweep_degrees) override;
  void TextOut(int x, int y, std::string_view text) override;

  const std::vector<DrawOp>& Ops() const { return ops_; }
  std::vector<std::string> OpTexts() const;
  void ClearOps() { ops_.clear(); }

 private:
  std::vector<DrawOp> ops_;
};

// Collects the calls as SVG elements of a width-by-height picture; text becomes
// UTF-8, so the file is well-formed XML.
class SvgCanvas : public Canvas {
 public:
  SvgCanvas(int width, int height);

  void FillRect(const Rect& rect) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void FillCircle(int cx, int cy, int radius) override;
  void Arc(int cx, int cy, int radius, int start_degrees, int sweep_degrees) override;
  void TextOut(int x, int y, std::string_view text) override;

  // The whole file: XML declaration, the svg element, one line per call.
  std::string Document() const;

 private:
  int width_;
  int height_;
  std::string body_;
};

}  // namespace tessel::platform
