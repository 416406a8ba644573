// The failure dump: the search's settings, the board, the current path and
// both colours' threat lists, appended to "vct_error.txt".
#include "brain/hash.h"
#include "platform/dump_files.h"
#include "vct/vct.h"

namespace tessel::vct {

namespace {

// Maps the direction numbers 1..4 to labels; any other value gives nullptr, and PairSection then
// writes only the code label for that entry.
const char* DirectionLabel(int d) {
  switch (d) {
    case 1: return "    vizszintes   ";
    case 2: return "    fuggoleges   ";
    case 3: return "    diagonalis(/)";
    case 4: return "    diagonalis(\\)";
    default: return nullptr;
  }
}

// Only the four threat codes get a label; every other code yields the caller's nothing text, so
// each list decides how to mark a missing code.
const char* CodeLabel(int32_t code, const char* nothing) {
  switch (code) {
    case kCodeThree: return "    Harmas";
    case kCodeFour: return "    Negyes";
    case kCodeOpenFour: return "    NyeroNegyes";
    case kCodeFive: return "    Five";
    default: return nothing;
  }
}

// The seven spaces line the letters up with the board rows: a row starts with 6 characters ("  ",
// two digits, "  "), and each cell's " -" puts its mark at position 7, 9, and so on. The letters
// come from 64 + x, so x = 1 gives 'A'.
void ColumnHeader(std::string& out) {
  out += SpacesString(7);
  for (int x = 1; x <= kBoardSize; ++x) {
    out += static_cast<char>(64 + x);
    out += ' ';
  }
  out += "\r\n";
}

template <int Cap>
void PairSection(std::string& out, const TVctSearcher& s, int colour, const char* heading,
                 const TPairList<Cap>& list, const char* nothing) {
  out += heading + std::to_string(list.count) + "\r\n";
  // Lists are 1-based. The header shows the full count, but entries stop at Cap, so a count above
  // the capacity prints only Cap lines.
  for (int i = 1; i <= list.count && i <= Cap; ++i) {
    const int cell = list.cells[i];
    if (const char* label = DirectionLabel(list.dirs[i])) {
      out += "  Harmas: " + CellName(cell) + label;
    }
    out += CodeLabel(s.CombinedCode(colour, cell), nothing);
    out += "\r\n";
  }
}

void ColourSections(std::string& out, const TVctSearcher& s, int colour) {
  const bool black = colour == kBlack;
  const TThreatBook& b = s.Book[colour];
  out += std::string(black ? "Fekete(X) negyesek szama: " : "Feher(O) negyesek szama: ") +
         std::to_string(b.FoursList.count) + "\r\n";
  // Same cap as the pair lists. Only directions whose own code is a four add a defence-cell line,
  // while an open four needs none.
  for (int i = 1; i <= b.FoursList.count && i <= kFoursCapacity; ++i) {
    const int c = b.FoursList.cells[i];
    const int32_t code = s.CombinedCode(colour, c);
    if (code == kCodeOpenFour) {
      out += "  Negyes: " + CellName(c) + "    Nyero\r\n";
    } else if (code == kCodeFour) {
      out += "  Negyes: " + CellName(c);
      for (int d = 1; d <= 4; ++d)
        if (s.DirectionCode(colour, d, c) == kCodeFour)
          out += "    Vedekezo hely: " + CellName(s.DefenceCell(colour, d, c)) + "\r\n";
    } else {
      // A cell on the fours list whose combined code is neither kind of four is flagged as an
      // error in the dump.
      out += "  Nem negyes(BAJ VAN): " + CellName(c) + "\r\n";
    }
  }
  // The threat list marks a missing code as an error, while the list of threes on the board just
  // writes "Semmi".
  PairSection(out, s, colour, black ? "Fekete(X) harmasok szama: " : "Feher(O) harmasok szama: ",
              b.ThreeThreatList, "    Semmi(BAJ VAN)");
  PairSection(out, s, colour,
              black ? "AKTIV Fekete(X) harmasok szama: " : "AKTIV Feher(O) harmasok szama: ",
              b.BoardThreeList, "    Semmi");
}

}  // namespace

void TVctSearcher::DumpVctError(std::string_view message) const {
  if (decl::DumpFolder.empty()) return;  // nowhere to write: not even built
  const std::string hyphens(64, '-');
  std::string out = "\r\n" + hyphens + "\r\n";
  // The message is cut to at most 255 characters, and substr copes with shorter ones.
  out.append(message.substr(0, 255));
  out += "\r\n" + hyphens + "\r\n";
  out += "Linkszam:             " + std::to_string(LinkSzam) + "\r\n";
  out += "Harmasszam:           " + std::to_string(HarmasSzam) + "\r\n";
  out += "Ellen Four Link Szam: " + std::to_string(EllenFourLinkSzam) + "\r\n";
  out += "Hashing Depth-X:      " + std::to_string(hash::HashingDepth[kBlack]) + "\r\n";
  out += "Hashing Depth-O:      " + std::to_string(hash::HashingDepth[kWhite]) + "\r\n";
  out += "Hash Collision Szam:  " + std::to_string(hash::HashCollisionSzam) + "\r\n";
  out += std::string("Check VCT:            ") + (CheckVct == 1 ? "True" : "False") + "\r\n";
  out += "Tabla kirajzolasa:\r\n";
  ColumnHeader(out);
  out += "\r\n";
  // Rows run from kBoardSize down to 1, so row 1 is printed at the bottom, with its number on both
  // sides.
  for (int y = kBoardSize; y >= 1; --y) {
    out += "  " + RightAlignedNumber(y, 2) + "  ";
    for (int x = 1; x <= kBoardSize; ++x) {
      switch (decl::Board(x, y)) {
        case kEmpty: out += " -"; break;
        case kBlack: out += " x"; break;
        case kWhite: out += " o"; break;
        default: out += " ?"; break;
      }
    }
    out += "   " + RightAlignedNumber(y, 2) + "\r\n";
  }
  out += "\r\n";
  ColumnHeader(out);
  out += "Lepesek:\r\n";
  // One line per depth, pairing the attacker's and defender's moves, up to the search's depth but
  // never past kMaxDepth.
  for (int i = 1; i <= Max.melyseg && i <= kMaxDepth; ++i)
    out += RightAlignedNumber(i, 3) + ".  " + CellName(AttackerMoves[i]) + "  " +
           CellName(DefenderMoves[i]) + "\r\n";
  ColourSections(out, *this, kBlack);
  ColourSections(out, *this, kWhite);
  out += "\r\n";

  // Appends the text, so repeated failures pile up in the same file.
  platform::WriteDumpText(decl::DumpFolder, kVctErrorFile, out, platform::DumpWrite::kAppend);
}

}  // namespace tessel::vct
