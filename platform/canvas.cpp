#include "platform/canvas.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <numbers>

namespace tessel::platform {

namespace {

// Unicode of the bytes 0x80..0xFF of code page 1250; 0 where it defines none.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char16_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

char16_t Cp1250Unicode(unsigned char c) {
  if (c < 0x80) return c;
  const char16_t u = kCp1250High[c - 0x80];
  return u != 0 ? u : kReplacement;
}

// Text for XML content or a quoted attribute: markup characters as entities,
// the control bytes XML forbids as U+FFFD.
std::string XmlText(std::string_view cp1250) {
  std::string out;
  for (const char ch : cp1250) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
          AppendUtf8(out, kReplacement);
        else
          AppendUtf8(out, Cp1250Unicode(c));
    }
  }
  return out;
}

std::string Hex(Colour colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(colour) & 0xFFFFFFu);
  return buffer;
}

// Two decimals at most, no trailing zeros and no "-0": the same picture gives
// the same bytes.
std::string Num(double v) {
  double r = std::nearbyint(v * 100.0) / 100.0;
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
  y = cy - radius * s;
}

}  // namespace

std::string Cp1250ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) AppendUtf8(out, Cp1250Unicode(static_cast<unsigned char>(ch)));
  return out;
}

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
  body_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(baseline) + "\" font-family=\"" + XmlText(FontFamily()) +
           "\" font-size=\"" + Num(FontSize()) + "\" fill=\"" + Hex(FontColour()) + "\" xml:space=\"preserve\">" +
           XmlText(text) + "</text>\n";
}

std::string SvgCanvas::Document() const {
  const std::string w = Num(width_);
  const std::string h = Num(height_);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n" + body_ + "</svg>\n";
}

bool SvgCanvas::WriteFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string document = Document();
  out.write(document.data(), static_cast<std::streamsize>(document.size()));
  out.close();
  return !out.fail();
}

}  // namespace tessel::platform
