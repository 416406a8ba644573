// Writes the line-shape classifier's lookup table from the class rule and
// the sub-code templates in lineshape_templates.txt.
//
//   lineshape_gen <templates.txt> <output.cpp>
//
// Every line content without blocked cells gets its sub-code from the rules;
// contents with blocked cells get what a classifier reading the cells in the
// fixed order +1, -1, +2, -2, ... finds: the rule's answer if it settles the
// line before reaching a blocked cell, else nothing (sub-code 0). The program
// refuses to write a table that disagrees with any published count, or in
// which a line fits no template or templates of two sub-codes.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lineshape_rules.h"

using namespace tessel::lineshape_rules;

namespace {

constexpr int kSubCodes = 117;
constexpr int kContents = 6561;  // 3^8
// Line index of each of the eight cells, offsets -4..-1, +1..+4.
constexpr std::array<int, 8> kSlotToLine = {0, 1, 2, 3, 5, 6, 7, 8};
// The reading order +1, -1, +2, -2, +3, -3, +4, -4 as cells.
const std::vector<int> kReadOrder = {4, 3, 5, 2, 6, 1, 7, 0};

struct SubCode {
  int cls = -1;
  int contents = -1;
  std::vector<std::string> templates;
};

struct Catalogue {
  std::array<int, 10> class_counts{};
  std::array<SubCode, kSubCodes> subs;
};

[[noreturn]] void Fail(const std::string& why) {
  std::cerr << "lineshape_gen: " << why << "\n";
  std::exit(1);
}

Catalogue Read(const char* path) {
  std::ifstream in(path);
  if (!in) Fail(std::string("cannot read ") + path);
  Catalogue cat;
  bool have_classes = false;
  std::string text;
  int line_no = 0;
  while (std::getline(in, text)) {
    ++line_no;
    std::istringstream words(text);
    std::string first;
    if (!(words >> first) || first.rfind("//", 0) == 0) continue;
    const std::string where = std::string(path) + ":" + std::to_string(line_no);
    if (first == "classes") {
      for (int& n : cat.class_counts)
        if (!(words >> n)) Fail(where + ": ten class counts expected");
      have_classes = true;
      continue;
    }
    int sub = -1;
    std::istringstream(first) >> sub;
    if (sub < 2 || sub >= kSubCodes || cat.subs[sub].cls >= 0) Fail(where + ": bad or repeated sub-code");
    SubCode& s = cat.subs[sub];
    if (!(words >> s.cls >> s.contents) || s.cls < 2 || s.cls > 9) Fail(where + ": class and count expected");
    for (std::string t; words >> t;) {
      if (t.size() != 9 || t[4] != 'X') Fail(where + ": bad template " + t);
      s.templates.push_back(t);
    }
    if (s.templates.empty()) Fail(where + ": no template");
  }
  if (!have_classes) Fail("no class counts");
  for (int sub = 2; sub < kSubCodes; ++sub) {
    if (cat.subs[sub].cls < 0) Fail("sub-code " + std::to_string(sub) + " missing");
    if (sub > 2 && cat.subs[sub].cls < cat.subs[sub - 1].cls) Fail("sub-codes out of class order");
  }
  return cat;
}

Line LineOf(int content) {
  Line l{};
  l[kCentre] = kOwn;
  for (int slot = 0; slot < 8; ++slot, content /= 3) l[kSlotToLine[slot]] = content % 3;
  return l;
}

// The sub-code of every content without blocked cells, checked against the catalogue.
std::vector<int> SubCodes(const Catalogue& cat) {
  std::vector<int> result(kContents);
  std::array<int, 10> class_seen{};
  std::array<int, kSubCodes> sub_seen{};
  for (int content = 0; content < kContents; ++content) {
    const Line l = LineOf(content);
    const int cls = LineClass(l);
    int sub = cls < 2 ? cls : -1;  // classes 0 and 1 are their own sub-codes
    for (int s = 2; s < kSubCodes; ++s) {
      bool fits = false;
      for (const std::string& t : cat.subs[s].templates) fits = fits || Fits(t, l);
      if (!fits) continue;
      if (sub >= 2 || cls < 2) Fail("content " + std::to_string(content) + " fits sub-code " + std::to_string(s) +
                                    " beside class " + std::to_string(cls) + " / sub-code " + std::to_string(sub));
      sub = s;
    }
    if (cls >= 2 && sub < 2) Fail("content " + std::to_string(content) + " fits no template");
    if (cls >= 2 && cat.subs[sub].cls != cls)
      Fail("content " + std::to_string(content) + " of class " + std::to_string(cls) + " fits sub-code " +
           std::to_string(sub));
    ++class_seen[cls];
    ++sub_seen[sub];
    result[content] = sub;
  }
  for (int c = 0; c < 10; ++c)
    if (class_seen[c] != cat.class_counts[c])
      Fail("class " + std::to_string(c) + ": " + std::to_string(class_seen[c]) + " contents, catalogue says " +
           std::to_string(cat.class_counts[c]));
  for (int s = 2; s < kSubCodes; ++s)
    if (sub_seen[s] != cat.subs[s].contents)
      Fail("sub-code " + std::to_string(s) + ": " + std::to_string(sub_seen[s]) + " contents, catalogue says " +
           std::to_string(cat.subs[s].contents));
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: lineshape_gen <templates.txt> <output.cpp>");
  const Catalogue cat = Read(argv[1]);
  const std::vector<int> subs = SubCodes(cat);
  const ReadingTree tree(8, subs, kReadOrder);

  std::vector<int> table(1 << 16);
  std::vector<int> cells(8);
  for (int index = 0; index < (1 << 16); ++index) {
    for (int slot = 0; slot < 8; ++slot) cells[slot] = (index >> (2 * slot)) & 3;
    table[index] = tree.Resolve(cells, 0);
  }

  std::ostringstream out;
  out << "// Generated by lineshape_gen from lineshape_templates.txt; do not edit.\n"
      << "// Reading tree: " << tree.read_nodes() << " reads, " << tree.leaves() << " leaves, "
      << tree.min_depth() << " to " << tree.max_depth() << " cells read per line.\n"
      << "#include \"players/line_shape.h\"\n\n"
      << "namespace tessel::lineshape::detail {\n\n"
      << "const uint8_t kSubCodeTable[kIndexCount] = {\n";
  for (int index = 0; index < (1 << 16); ++index)
    out << (index % 24 == 0 ? "  " : "") << table[index] << (index % 24 == 23 ? ",\n" : ",");
  out << "\n};\n\n}  // namespace tessel::lineshape::detail\n";

  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary);
    file << out.str();
    if (!file) Fail(std::string("cannot write ") + tmp);
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
