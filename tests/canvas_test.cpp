#include "platform/canvas.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessel::platform {
namespace {

constexpr Colour kBoard = Rgb(0xDC, 0xB3, 0x5C);
constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kWhite = Rgb(0xFF, 0xFF, 0xFF);
constexpr Colour kRed = Rgb(0xFF, 0, 0);
constexpr Colour kGrey = Rgb(0x80, 0x80, 0x80);

// Two cells of a board: an empty corner with a coloured disc and a triangle,
// a shaded black stone with a circle mark and a label, and a caption.
void DrawSample(Canvas& canvas) {
  canvas.SetBrushColour(kBoard);
  canvas.FillRect({20, 20, 44, 44});
  canvas.SetPenColour(kBlack);
  canvas.Line(32, 32, 44, 32);
  canvas.Line(32, 32, 32, 44);
  canvas.SetBrushColour(Rgb(0x40, 0xFF, 0x40));
  canvas.FillCircle(32, 32, 10);
  canvas.SetPenColour(kRed);
  canvas.Line(32, 24, 40, 40);
  canvas.Line(40, 40, 24, 40);
  canvas.Line(24, 40, 32, 24);

  canvas.SetPenColour(kGrey);
  canvas.Arc(56, 32, 11, 45, 90);
  canvas.Arc(56, 32, 11, 180, -120);
  canvas.Arc(56, 32, 11, 300, 200);
  canvas.SetBrushColour(kBlack);
  canvas.FillCircle(56, 32, 10);
  canvas.SetPenColour(kRed);
  canvas.Arc(56, 32, 4, 0, 360);
  canvas.SetFontColour(kWhite);
  const std::string label = "12";
  canvas.TextOut(56 - canvas.TextWidth(label) / 2, 32 - canvas.TextHeight(label) / 2, label);

  canvas.SetFontColour(kBlack);
  canvas.SetFontSize(12);
  canvas.TextOut(20, 50, "\xC9rt\xE9k <&> \"A\"");
}

TEST(RecordingCanvas, KeepsEveryCallWithTheColourItDrewIn) {
  RecordingCanvas canvas;
  DrawSample(canvas);
  EXPECT_EQ(canvas.OpTexts(), (std::vector<std::string>{
                                  "FillRect 20 20 44 44 #DCB35C",
                                  "Line 32 32 44 32 #000000",
                                  "Line 32 32 32 44 #000000",
                                  "FillCircle 32 32 10 #40FF40",
                                  "Line 32 24 40 40 #FF0000",
                                  "Line 40 40 24 40 #FF0000",
                                  "Line 24 40 32 24 #FF0000",
                                  "Arc 56 32 11 45 90 #808080",
                                  "Arc 56 32 11 180 -120 #808080",
                                  "Arc 56 32 11 300 200 #808080",
                                  "FillCircle 56 32 10 #000000",
                                  "Arc 56 32 4 0 360 #FF0000",
                                  "Text 50 27 \"12\" #FFFFFF 10px",
                                  "Text 20 50 \"\xC9rt\xE9k <&> \"A\"\" #000000 12px",
                              }));
  EXPECT_EQ(canvas.Ops()[12], (DrawOp{DrawOp::Kind::kText, 50, 27, 0, 0, 0, kWhite, 10, "12"}));

  canvas.ClearOps();
  canvas.SetPenColour(kGrey);
  canvas.SetBrushColour(kRed);
  canvas.SetFontColour(kRed);
  canvas.SetFontSize(20);
  EXPECT_TRUE(canvas.Ops().empty());
}

TEST(Canvas, TextMetricsOfTheLabelFont) {
  struct Case {
    int font_size;
    std::string text;
    int width;
    int height;
  };
  const Case cases[] = {
      {10, "", 0, 10},     {10, "A", 6, 10},    {10, "A10", 18, 10}, {11, "A", 7, 11},
      {7, "A", 4, 7},      {12, "AB", 14, 12},  {10, "\xC9rt", 18, 10}, {0, "A", 0, 0},
  };
  RecordingCanvas canvas;
  for (const Case& c : cases) {
    canvas.SetFontSize(c.font_size);
    EXPECT_EQ(canvas.TextWidth(c.text), c.width) << c.font_size << " '" << c.text << "'";
    EXPECT_EQ(canvas.TextHeight(c.text), c.height) << c.font_size;
  }
}

// The element one call adds to an otherwise empty picture.
std::string SvgOf(void (*draw)(Canvas&)) {
  SvgCanvas canvas(10, 10);
  draw(canvas);
  const std::string doc = canvas.Document();
  const std::string head = doc.substr(0, doc.find('\n', doc.find("<svg")) + 1);
  return doc.substr(head.size(), doc.size() - head.size() - std::string("</svg>\n").size());
}

TEST(SvgCanvas, ArcsRunCounterClockwiseAsSeen) {
  struct Case {
    void (*draw)(Canvas&);
    std::string element;
  };
  const Case cases[] = {
      {[](Canvas& c) { c.Arc(50, 50, 10, 0, 90); },
       "<path d=\"M 60 50 A 10 10 0 0 0 50 40\" fill=\"none\" stroke=\"#000000\"/>\n"},
      {[](Canvas& c) { c.Arc(50, 50, 10, 0, -90); },
       "<path d=\"M 60 50 A 10 10 0 0 1 50 60\" fill=\"none\" stroke=\"#000000\"/>\n"},
      {[](Canvas& c) { c.Arc(50, 50, 10, 90, 270); },
       "<path d=\"M 50 40 A 10 10 0 1 0 60 50\" fill=\"none\" stroke=\"#000000\"/>\n"},
      {[](Canvas& c) { c.Arc(50, 50, 10, -450, 180); },
       "<path d=\"M 50 60 A 10 10 0 0 0 50 40\" fill=\"none\" stroke=\"#000000\"/>\n"},
      {[](Canvas& c) { c.Arc(50, 50, 10, 30, 30); },
       "<path d=\"M 58.66 45 A 10 10 0 0 0 55 41.34\" fill=\"none\" stroke=\"#000000\"/>\n"},
      {[](Canvas& c) { c.Arc(50, 50, 4, 123, -360); },
       "<circle cx=\"50\" cy=\"50\" r=\"4\" fill=\"none\" stroke=\"#000000\"/>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SvgOf(c.draw), c.element);
}

TEST(SvgCanvas, EmptyShapesDrawNothingButAreStillRecorded) {
  void (*const draws[])(Canvas&) = {
      [](Canvas& c) { c.FillRect({10, 10, 10, 20}); },
      [](Canvas& c) { c.FillRect({10, 20, 30, 5}); },
      [](Canvas& c) { c.FillCircle(5, 5, 0); },
      [](Canvas& c) { c.FillCircle(5, 5, -3); },
      [](Canvas& c) { c.Arc(5, 5, 0, 0, 90); },
      [](Canvas& c) { c.Arc(5, 5, 4, 10, 0); },
  };
  for (const auto draw : draws) {
    EXPECT_EQ(SvgOf(draw), "");
    RecordingCanvas recording;
    draw(recording);
    EXPECT_EQ(recording.Ops().size(), 1u);
  }
}

TEST(SvgCanvas, TextIsEscapedAndBadBytesReplaced) {
  EXPECT_EQ(SvgOf([](Canvas& c) { c.TextOut(1, 2, "a<b>&\"c\"\x01\t\x81\xE9"); }),
            "<text x=\"1\" y=\"10\" font-family=\"monospace\" font-size=\"10\" fill=\"#000000\" "
            "xml:space=\"preserve\">a&lt;b&gt;&amp;&quot;c&quot;\xEF\xBF\xBD\t\xEF\xBF\xBD\xC3\xA9</text>\n");
}

TEST(Cp1250ToUtf8, HungarianLettersAndUndefinedBytes) {
  EXPECT_EQ(Cp1250ToUtf8("Sz\xE9l\xE9s\xEDt\xE9s M\xE9lyit \xC1ll\xE1ssz\xE1m \xD5\xF5\xDB\xFB"),
            "Sz\xC3\xA9l\xC3\xA9s\xC3\xADt\xC3\xA9s M\xC3\xA9lyit \xC3\x81ll\xC3\xA1ssz\xC3\xA1m "
            "\xC5\x90\xC5\x91\xC5\xB0\xC5\xB1");
  EXPECT_EQ(Cp1250ToUtf8(std::string("\x00\x7F\x80\x81\x83\x88\x90\x98\xFF", 9)),
            std::string("\x00\x7F", 2) + "\xE2\x82\xAC" +
                "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" + "\xCB\x99");
}

// Every byte against the C library's own converter, where it has one.
TEST(Cp1250ToUtf8, AgreesWithTheSystemConverterOnEveryDefinedByte) {
  iconv_t cd = iconv_open("UTF-8", "CP1250");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1250 converter on this system";
  int compared = 0;
  for (int b = 0x20; b <= 0xFF; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = out;
    size_t in_left = 1;
    size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
      EXPECT_EQ(Cp1250ToUtf8(std::string(1, in[0])), "\xEF\xBF\xBD") << std::hex << b;
      continue;
    }
    EXPECT_EQ(Cp1250ToUtf8(std::string(1, in[0])), std::string(out, sizeof out - out_left)) << std::hex << b;
    ++compared;
  }
  iconv_close(cd);
  EXPECT_EQ(compared, 224 - 5);
}

// What a reader of the file needs: valid UTF-8 without the control characters
// XML forbids, one root, tags nested, attributes quoted and unique, and no '<'
// or bare '&' in text. Returns the first fault, or "" for a well-formed file.
std::string XmlFault(const std::string& doc) {
  for (std::size_t i = 0; i < doc.size();) {
    const auto lead = static_cast<unsigned char>(doc[i]);
    std::size_t n = 1;
    std::uint32_t cp = lead;
    if (lead >= 0x80) {
      if ((lead & 0xE0) == 0xC0) n = 2, cp = lead & 0x1F;
      else if ((lead & 0xF0) == 0xE0) n = 3, cp = lead & 0x0F;
      else if ((lead & 0xF8) == 0xF0) n = 4, cp = lead & 0x07;
      else return "bad UTF-8 lead byte at " + std::to_string(i);
      if (i + n > doc.size()) return "truncated UTF-8 at " + std::to_string(i);
      for (std::size_t k = 1; k < n; ++k) {
        const auto next = static_cast<unsigned char>(doc[i + k]);
        if ((next & 0xC0) != 0x80) return "bad UTF-8 continuation at " + std::to_string(i + k);
        cp = (cp << 6) | (next & 0x3F);
      }
      if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
          (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFFFF)
        return "bad code point at " + std::to_string(i);
    } else if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') {
      return "control byte at " + std::to_string(i);
    }
    i += n;
  }

  const auto is_name_start = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; };
  const auto is_name = [&](char c) {
    return is_name_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  };
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const auto entity_ok = [&](std::size_t at) {  // doc[at] == '&'
    const std::size_t end = doc.find(';', at);
    if (end == std::string::npos || end - at > 10) return false;
    const std::string name = doc.substr(at + 1, end - at - 1);
    static const std::set<std::string> known = {"amp", "lt", "gt", "quot", "apos"};
    if (known.count(name) != 0) return true;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k)
      if (!(hex ? std::isxdigit(static_cast<unsigned char>(name[k])) : std::isdigit(static_cast<unsigned char>(name[k]))))
        return false;
    return name.size() > (hex ? 2u : 1u);
  };

  std::size_t i = 0;
  if (doc.compare(0, 5, "<?xml") == 0) {
    const std::size_t end = doc.find("?>");
    if (end == std::string::npos) return "unterminated declaration";
    i = end + 2;
  }
  std::vector<std::string> open;
  bool root_done = false;
  bool root_seen = false;
  const auto name_at = [&](std::size_t& at) {
    const std::size_t start = at;
    if (at < doc.size() && is_name_start(doc[at]))
      while (at < doc.size() && is_name(doc[at])) ++at;
    return doc.substr(start, at - start);
  };
  while (i < doc.size()) {
    if (doc[i] != '<') {
      if (open.empty() && !is_blank(doc[i])) return "text outside the root at " + std::to_string(i);
      if (doc[i] == '&' && !entity_ok(i)) return "bad entity at " + std::to_string(i);
      if (doc[i] == '>' && open.empty()) return "stray '>' at " + std::to_string(i);
      ++i;
      continue;
    }
    if (doc.compare(i, 2, "</") == 0) {
      i += 2;
      const std::string name = name_at(i);
      while (i < doc.size() && is_blank(doc[i])) ++i;
      if (i >= doc.size() || doc[i] != '>') return "bad end tag at " + std::to_string(i);
      ++i;
      if (open.empty() || open.back() != name) return "end tag </" + name + "> does not match";
      open.pop_back();
      if (open.empty()) root_done = true;
      continue;
    }
    ++i;
    const std::string name = name_at(i);
    if (name.empty()) return "bad tag name at " + std::to_string(i);
    if (open.empty() && root_done) return "second root <" + name + ">";
    root_seen = true;
    std::set<std::string> attributes;
    for (;;) {
      const std::size_t before = i;
      while (i < doc.size() && is_blank(doc[i])) ++i;
      if (i >= doc.size()) return "unterminated tag <" + name + ">";
      if (doc.compare(i, 2, "/>") == 0) {
        i += 2;
        if (open.empty()) root_done = true;
        break;
      }
      if (doc[i] == '>') {
        ++i;
        open.push_back(name);
        break;
      }
      if (i == before) return "attributes not separated in <" + name + ">";
      const std::string attribute = name_at(i);
      if (attribute.empty() || i + 1 >= doc.size() || doc[i] != '=' || doc[i + 1] != '"')
        return "bad attribute in <" + name + ">";
      if (!attributes.insert(attribute).second) return "attribute " + attribute + " twice in <" + name + ">";
      i += 2;
      for (; i < doc.size() && doc[i] != '"'; ++i) {
        if (doc[i] == '<') return "'<' in attribute " + attribute;
        if (doc[i] == '&' && !entity_ok(i)) return "bad entity in attribute " + attribute;
      }
      if (i >= doc.size()) return "unterminated attribute " + attribute;
      ++i;
    }
  }
  if (!open.empty()) return "unclosed <" + open.back() + ">";
  if (!root_seen) return "no root element";
  return "";
}

TEST(XmlFault, CatchesWhatWouldBreakAReader) {
  const char* const broken[] = {
      "<svg><g></svg>",  "<svg a=\"1\" a=\"2\"/>", "<svg>&bogus;</svg>", "<svg>a & b</svg>",
      "<svg>\xC9</svg>", "<svg/><svg/>",           "<svg x=1/>",         "<svg>\x01</svg>",
      "<svg a=\"<\"/>",  "text<svg/>",             "",
  };
  for (const char* doc : broken) EXPECT_NE(XmlFault(doc), "") << doc;
  EXPECT_EQ(XmlFault("<?xml version=\"1.0\"?>\n<svg a=\"&amp;&#233;\"><t>&lt;\xC3\xA9</t></svg>\n"), "");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Set TESSEL_UPDATE_GOLDEN=1 to rewrite the golden picture after a deliberate
// change; open it in a browser before committing it.
TEST(SvgCanvas, SmallDrawingMatchesItsGoldenPictureAndIsWellFormed) {
  SvgCanvas canvas(80, 70);
  DrawSample(canvas);
  const std::string doc = canvas.Document();
  const std::string golden_path = std::string(TESSEL_SOURCE_DIR) + "/tests/golden/canvas_sample.svg";
  if (std::getenv("TESSEL_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(canvas.WriteFile(golden_path));
  }

  EXPECT_EQ(XmlFault(doc), "");
  EXPECT_EQ(doc, ReadFile(golden_path));
  // The stones are there: a black disc, and the label on it in white.
  EXPECT_NE(doc.find("<circle cx=\"56\" cy=\"32\" r=\"10\" fill=\"#000000\"/>"), std::string::npos);
  EXPECT_NE(doc.find("fill=\"#FFFFFF\" xml:space=\"preserve\">12</text>"), std::string::npos);
  EXPECT_NE(doc.find("\xC3\x89rt\xC3\xA9k &lt;&amp;&gt; &quot;A&quot;"), std::string::npos);
}

TEST(SvgCanvas, WriteFileWritesTheDocumentOrReportsFailure) {
  SvgCanvas canvas(80, 70);
  DrawSample(canvas);
  const std::string path = ::testing::TempDir() + "canvas_test_sample.svg";
  ASSERT_TRUE(canvas.WriteFile(path));
  EXPECT_EQ(ReadFile(path), canvas.Document());
  std::remove(path.c_str());
  EXPECT_FALSE(canvas.WriteFile(::testing::TempDir() + "no-such-folder/picture.svg"));
}

}  // namespace
}  // namespace tessel::platform
