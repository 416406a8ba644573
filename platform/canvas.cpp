/*
 * Implements both drawing backends and the text metrics they share. RecordingCanvas turns each
 * call into a DrawOp that holds the pen, brush or font colour current at the call, and OpTexts
 * prints those ops one per line. SvgCanvas appends one element per call to a body string,
 * formatting through Num and Hex so that equal drawings give equal bytes. Document then wraps that
 * body in the XML declaration and the svg element.
 */
#include "platform/canvas.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <numbers>

#include "platform/text_encoding.h"

namespace tessel::platform {

namespace {

// U+FFFD.
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Text for XML content or a quoted attribute: markup characters as entities,
// the control bytes XML forbids as U+FFFD.
std::string XmlText(std::string_view cp1250) {
  std::string out;
  for (const char ch : cp1250) {
    // Cast to unsigned so that bytes above 0x7F compare as 128..255 and reach the code page
    // conversion instead of the control-byte test.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Tab, LF and CR are the only control bytes XML allows, so they pass through as they are.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += kReplacementUtf8;
        else
          AppendCp1250AsUtf8(out, c);
    }
  }
  return out;
}

std::string Hex(Colour colour) {
  char buffer[8];
  // Masking to 24 bits drops any high byte; for example, Rgb(220, 179, 92) prints as #DCB35C.
  std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(colour) & 0xFFFFFFu);
  return buffer;
}

// Two decimals at most, no trailing zeros and no "-0": the same picture gives
// the same bytes.
std::string Num(double v) {
  double r = std::nearbyint(v * 100.0) / 100.0;
  // -0.0 compares equal to 0.0, so this turns a negative zero, such as a tiny negative value after
  // rounding, into a zero that prints without a sign.
  if (r == 0.0) r = 0.0;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", r);
  std::string s = buffer;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Num(int v) { return std::to_string(v); }

// A point of the circle at an angle counter-clockwise as seen (y grows down);
// the quarter turns are exact.
void CirclePoint(int cx, int cy, int radius, int degrees, double& x, double& y) {
  // Brings any angle, negative or past a full turn, into 0..359; for example, -90 becomes 270 and
  // 450 becomes 90.
  const int d = ((degrees % 360) + 360) % 360;
  double c, s;
  switch (d) {
    case 0: c = 1; s = 0; break;
    case 90: c = 0; s = 1; break;
    case 180: c = -1; s = 0; break;
    case 270: c = 0; s = -1; break;
    default: {
      const double a = d * std::numbers::pi / 180.0;
      c = std::cos(a);
      s = std::sin(a);
    }
  }
  x = cx + radius * c;
  // Subtracted because y grows downwards: a positive sine lifts the point on screen, so 90 degrees
  // gives (cx, cy - radius).
  y = cy - radius * s;
}

}  // namespace

int Canvas::TextWidth(std::string_view text) const {
  if (font_size_ <= 0) return 0;
  // Tenths of a pixel: an even number, so never a half to break a tie.
  const long long tenths = static_cast<long long>(text.size()) * font_size_ * 6;
  return static_cast<int>((tenths + 5) / 10);
}

int Canvas::TextHeight(std::string_view) const { return font_size_ > 0 ? font_size_ : 0; }

// ---------------------------------------------------------------- recording

std::string DrawOp::ToString() const {
  const auto nums = [](std::initializer_list<int> values) {
    std::string s;
    for (const int v : values) s += " " + std::to_string(v);
    return s;
  };
  switch (kind) {
    case Kind::kFillRect: return "FillRect" + nums({a, b, c, d}) + " " + Hex(colour);
    case Kind::kLine: return "Line" + nums({a, b, c, d}) + " " + Hex(colour);
    case Kind::kFillCircle: return "FillCircle" + nums({a, b, c}) + " " + Hex(colour);
    case Kind::kArc: return "Arc" + nums({a, b, c, d, e}) + " " + Hex(colour);
    case Kind::kText:
      return "Text" + nums({a, b}) + " \"" + text + "\" " + Hex(colour) + " " + std::to_string(font_size) +
             "px";
  }
  return {};
}

void RecordingCanvas::FillRect(const Rect& r) {
  ops_.push_back({DrawOp::Kind::kFillRect, r.left, r.top, r.right, r.bottom, 0, BrushColour(), 0, {}});
}

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
  ops_.push_back({DrawOp::Kind::kLine, x1, y1, x2, y2, 0, PenColour(), 0, {}});
}

void RecordingCanvas::FillCircle(int cx, int cy, int radius) {
  ops_.push_back({DrawOp::Kind::kFillCircle, cx, cy, radius, 0, 0, BrushColour(), 0, {}});
}

void RecordingCanvas::Arc(int cx, int cy, int radius, int start_degrees, int sweep_degrees) {
  ops_.push_back({DrawOp::Kind::kArc, cx, cy, radius, start_degrees, sweep_degrees, PenColour(), 0, {}});
}

void RecordingCanvas::TextOut(int x, int y, std::string_view text) {
  // The text is copied into a string, since the view may point at storage the caller reuses after
  // the call.
  ops_.push_back({DrawOp::Kind::kText, x, y, 0, 0, 0, FontColour(), FontSize(), std::string(text)});
}

std::vector<std::string> RecordingCanvas::OpTexts() const {
  std::vector<std::string> texts;
  texts.reserve(ops_.size());
  for (const DrawOp& op : ops_) texts.push_back(op.ToString());
  return texts;
}

// ---------------------------------------------------------------- SVG

SvgCanvas::SvgCanvas(int width, int height) : width_(width), height_(height) {}

// Empty or inverted shapes draw nothing, as on a screen; SVG would call a
// negative size an error.
void SvgCanvas::FillRect(const Rect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  body_ += "<rect x=\"" + Num(r.left) + "\" y=\"" + Num(r.top) + "\" width=\"" + Num(r.right - r.left) +
           "\" height=\"" + Num(r.bottom - r.top) + "\" fill=\"" + Hex(BrushColour()) +
           "\" shape-rendering=\"crispEdges\"/>\n";
}

void SvgCanvas::Line(int x1, int y1, int x2, int y2) {
  body_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) +
           "\" stroke=\"" + Hex(PenColour()) + "\" shape-rendering=\"crispEdges\"/>\n";
}

void SvgCanvas::FillCircle(int cx, int cy, int radius) {
  if (radius <= 0) return;
  body_ += "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(radius) + "\" fill=\"" +
           Hex(BrushColour()) + "\"/>\n";
}

void SvgCanvas::Arc(int cx, int cy, int radius, int start_degrees, int sweep_degrees) {
  if (radius <= 0 || sweep_degrees == 0) return;
  const std::string stroke = "\" fill=\"none\" stroke=\"" + Hex(PenColour()) + "\"/>\n";
  // A sweep of 360 or more in either direction is drawn as an unfilled whole circle, since an SVG
  // arc whose two ends coincide draws nothing.
  if (std::abs(sweep_degrees) >= 360) {
    body_ += "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(radius) + stroke;
    return;
  }
  double x1, y1, x2, y2;
  CirclePoint(cx, cy, radius, start_degrees, x1, y1);
  CirclePoint(cx, cy, radius, start_degrees + sweep_degrees, x2, y2);
  // y grows downwards, so SVG's positive sweep turns clockwise as seen.
  const char* large = std::abs(sweep_degrees) > 180 ? " 1" : " 0";
  const char* clockwise = sweep_degrees < 0 ? " 1 " : " 0 ";
  body_ += "<path d=\"M " + Num(x1) + " " + Num(y1) + " A " + Num(radius) + " " + Num(radius) + " 0" + large +
           clockwise + Num(x2) + " " + Num(y2) + stroke;
}

void SvgCanvas::TextOut(int x, int y, std::string_view text) {
  // SVG places text by its baseline; a line's ascent is about 0.8 of it.
  const double baseline = y + 0.8 * FontSize();
  // The family name also goes through XmlText, as it sits inside a quoted attribute.
  body_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(baseline) + "\" font-family=\"" + XmlText(FontFamily()) +
           "\" font-size=\"" + Num(FontSize()) + "\" fill=\"" + Hex(FontColour()) + "\" xml:space=\"preserve\">" +
           XmlText(text) + "</text>\n";
}

std::string SvgCanvas::Document() const {
  const std::string w = Num(width_);
  const std::string h = Num(height_);
  // The viewBox equals the width and height, so one user unit is one pixel.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n" + body_ + "</svg>\n";
}

}  // namespace tessel::platform
