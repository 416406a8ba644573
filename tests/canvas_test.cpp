/*
 * Exercises the drawing layer through two canvases that share the Canvas interface.
 * RecordingCanvas logs each drawing call as a DrawOp, together with the pen, brush or font colour
 * in force when the call was made. SvgCanvas turns the same calls into elements of the text that
 * Document() returns. DrawSample is run through both canvases, so the log and the golden picture
 * describe the same calls. XmlFault from the test support gives an empty string only for a
 * document it accepts as well-formed.
 */
#include "platform/canvas.h"

#include "support/xml_check.h"

#include <gtest/gtest.h>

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

using testsupport::XmlFault;

// The board fill colour; it appears as #DCB35C in the recorded ops here and in the board view
// tests.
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
  // The disc comes after the two grid lines, so in the picture it covers them; ops keep the order
  // of the calls.
  canvas.SetBrushColour(Rgb(0x40, 0xFF, 0x40));
  canvas.FillCircle(32, 32, 10);
  canvas.SetPenColour(kRed);
  canvas.Line(32, 24, 40, 40);
  canvas.Line(40, 40, 24, 40);
  canvas.Line(24, 40, 32, 24);

  // The three grey arcs have radius 11 and come before the radius-10 stone, so only a thin rim of
  // each stays visible as shading.
  canvas.SetPenColour(kGrey);
  canvas.Arc(56, 32, 11, 45, 90);
  // A negative sweep turns clockwise as seen; the recorder keeps the raw -120 as given.
  canvas.Arc(56, 32, 11, 180, -120);
  canvas.Arc(56, 32, 11, 300, 200);
  canvas.SetBrushColour(kBlack);
  canvas.FillCircle(56, 32, 10);
  canvas.SetPenColour(kRed);
  canvas.Arc(56, 32, 4, 0, 360);
  canvas.SetFontColour(kWhite);
  const std::string label = "12";
  // Centres the label on the stone: at size 10, "12" is 12 wide and 10 high, so it starts at 56 -
  // 6 = 50 and 32 - 5 = 27, as the recorded Text op shows.
  canvas.TextOut(56 - canvas.TextWidth(label) / 2, 32 - canvas.TextHeight(label) / 2, label);

  canvas.SetFontColour(kBlack);
  canvas.SetFontSize(12);
  // Holds two bytes above 0x7F and every XML-special character, so the SVG output must convert the
  // bytes and escape the markup.
  canvas.TextOut(20, 50, "\xC9rt\xE9k <&> \"A\"");
}

TEST(RecordingCanvas, KeepsEveryCallWithTheColourItDrewIn) {
  RecordingCanvas canvas;
  DrawSample(canvas);
  // The first label carries 10px because SetFontSize(12) only comes later, so 10 is the size
  // before any SetFontSize call.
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
  // Ops() is the structured record behind OpTexts(); entry 12 is the white label with its
  // position, colour, size and text.
  EXPECT_EQ(canvas.Ops()[12], (DrawOp{DrawOp::Kind::kText, 50, 27, 0, 0, 0, kWhite, 10, "12"}));

  // Colour and font setters only change the state used by later calls and add no ops of their own.
  canvas.ClearOps();
  canvas.SetPenColour(kGrey);
  canvas.SetBrushColour(kRed);
  canvas.SetFontColour(kRed);
  canvas.SetFontSize(20);
  EXPECT_TRUE(canvas.Ops().empty());
}

// The widths in the table match six tenths of the size per byte, rounded: size 11 gives 6.6, so 7;
// size 7 gives 4.2, so 4; size 12 gives 7 each for "AB". Each high byte counts as one character,
// the height is the font size even for empty text, and size 0 gives zero for both.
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
  // Cuts everything up to the end of the line holding the <svg tag, then the closing tag; a
  // drawing that adds no element leaves an empty string.
  const std::string head = doc.substr(0, doc.find('\n', doc.find("<svg")) + 1);
  return doc.substr(head.size(), doc.size() - head.size() - std::string("</svg>\n").size());
}

// Angles start on the positive x axis, and a positive sweep turns counter-clockwise on screen, so
// Arc(50, 50, 10, 0, 90) runs from (60, 50) up to (50, 40). A sweep over 180 sets the large-arc
// flag, and a negative sweep sets the SVG sweep flag to 1. A start of -450 lands at the bottom,
// and a sweep of 360 either way becomes a circle.
TEST(SvgCanvas, ArcsRunCounterClockwiseAsSeen) {
  struct Case {
    void (*draw)(Canvas&);
    std::string element;
  };
  // Coordinates are written with up to two decimals: for the start of 30, 50 + 10·cos 30° is
  // written as 58.66.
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

// The six shapes are a zero-width rectangle, a rectangle whose bottom lies above its top, a zero
// radius, a negative radius, a zero-radius arc and a zero sweep. SvgCanvas writes no element for
// any of them, yet RecordingCanvas still logs exactly one op for each.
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

// Markup characters become entities, and the control byte 0x01 and the stray byte 0x81 each become
// the replacement sequence EF BF BD. The tab is kept, and 0xE9 comes out as two UTF-8 bytes. The y
// of 2 becomes 10 because SVG places text by its baseline.
TEST(SvgCanvas, TextIsEscapedAndBadBytesReplaced) {
  EXPECT_EQ(SvgOf([](Canvas& c) { c.TextOut(1, 2, "a<b>&\"c\"\x01\t\x81\xE9"); }),
            "<text x=\"1\" y=\"10\" font-family=\"monospace\" font-size=\"10\" fill=\"#000000\" "
            "xml:space=\"preserve\">a&lt;b&gt;&amp;&quot;c&quot;\xEF\xBF\xBD\t\xEF\xBF\xBD\xC3\xA9</text>\n");
}

// Each broken input must give a non-empty string: an unclosed element, a repeated attribute, an
// unknown entity, a bare ampersand, a byte that is not valid UTF-8, two roots, an unquoted value,
// a control character, < inside a value, text before the root, and empty input. The last document,
// with a declaration, entities and real UTF-8, must pass.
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
  // A file that cannot be opened reads as an empty string, so a missing golden file fails the
  // comparison below.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Set TESSEL_UPDATE_GOLDEN=1 to rewrite the golden picture after a deliberate
// change; open it in a browser before committing it.
TEST(SvgCanvas, SmallDrawingMatchesItsGoldenPictureAndIsWellFormed) {
  // 80 by 70 holds every shape DrawSample makes, including the caption at y 50.
  SvgCanvas canvas(80, 70);
  DrawSample(canvas);
  const std::string doc = canvas.Document();
  const std::string golden_path = std::string(TESSEL_SOURCE_DIR) + "/tests/golden/canvas_sample.svg";
  // The file is written before the checks, so an update run compares against what it has just
  // written and passes.
  if (std::getenv("TESSEL_UPDATE_GOLDEN") != nullptr) std::ofstream(golden_path, std::ios::binary) << doc;

  EXPECT_EQ(XmlFault(doc), "");
  EXPECT_EQ(doc, ReadFile(golden_path));
  // The stones are there: a black disc, and the label on it in white.
  EXPECT_NE(doc.find("<circle cx=\"56\" cy=\"32\" r=\"10\" fill=\"#000000\"/>"), std::string::npos);
  EXPECT_NE(doc.find("fill=\"#FFFFFF\" xml:space=\"preserve\">12</text>"), std::string::npos);
  // The caption's two high bytes come out as UTF-8 pairs and its markup characters as entities.
  EXPECT_NE(doc.find("\xC3\x89rt\xC3\xA9k &lt;&amp;&gt; &quot;A&quot;"), std::string::npos);
}

}  // namespace
}  // namespace tessel::platform
