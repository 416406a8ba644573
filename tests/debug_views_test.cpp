// The debug views on the headless window layer: what a trace stop shows and
// what ends its wait, the search-tree window's lines, records, figures and
// replay of a line, and the debug board view's drawing and its picture.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/widgets.h"
#include "search/board_view.h"
#include "search/fadbgz.h"
#include "search_support.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/xml_check.h"

namespace tessel::searchtest {
namespace {

using boardview::TTablaComponent;
using boardview::TTablaForm;
using fadbgz::TFaDbgZForm;
using search::TMelyNode;

// A small position with three stones for each side; the hand-made trees and chains are laid on it.
const Position kQuiet{"J10 K11 J12", "K10 L12 H9"};

// Colours of the value scale as the tests observe them: level 2 is blue, 4 cyan, 5 green and 12
// red. kGreen is also the colour disc in the board view tests.
constexpr platform::Colour kBlue = platform::Rgb(0x20, 0x40, 0xFF);
constexpr platform::Colour kCyan = platform::Rgb(0x20, 0xC0, 0xFF);
constexpr platform::Colour kGreen = platform::Rgb(0x40, 0xFF, 0x40);
constexpr platform::Colour kRed = platform::Rgb(0xFF, 0x20, 0x20);

// Converts a cell name such as "C4" to board coordinates through its cell index.
XY At(const std::string& name) { return XY{CellX(Cell(name)), CellY(Cell(name))}; }

// A player whose Evaluate does nothing, so tests fill its tables, counts and flags by hand.
class StubPlayer : public TPlayer {
 public:
  void Evaluate() override {}
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class DebugViewTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    // The pump hook is emptied for the test and the previous one kept, so TearDown can put it
    // back.
    saved_pump_ = platform::SetPendingMessagesHook({});
    // The board view, widgets and debug window are global; resetting them keeps one test's forms
    // out of the next.
    boardview::InitBoardView();
    platform::InitWidgets();
    fadbgz::InitDebugWindow();
  }
  void TearDown() override {
    // A leftover controller or trace mode would reach into later tests.
    fadbgz::SetTraceController({});
    platform::SetPendingMessagesHook(saved_pump_);
    boardview::InitBoardView();
    platform::InitWidgets();
    decl::TraceMode = 0;
  }

  // A player on the quiet position whose search holds a hand-made tree:
  //   root (engine): L11 1.5 -> A, M12 -0.25 (bonus 0.5), N13 0.75 -> B
  //   A: K12 1.5 -> C, L13 2.0      C: J9 1.5
  //   B: O14 0.75 -> D, P15 0.5      D: Q16 0.75
  void HandTree() {
    Load(kQuiet);
    player = NewPlayer(1);
    s = player->Search.get();
    s->Root = s->NewRoot();
    TMelyNode& root = *s->Root;
    Give(root, {{"L11", 1.5f}, {"M12", -0.25f}, {"N13", 0.75f}});
    // The bonus of entry 2 shows as a third column on its line, "M12 -0.25   0.50".
    root.E(2).Bonus = 0.5f;
    // The child of entry 1 (L11), so the tree view lists its moves under that line.
    a = s->NewChildNode(root, 1);
    Give(*a, {{"K12", 1.5f}, {"L13", 2.0f}});
    a->Z = 0.25f;
    a->ZLMax = 0.125f;
    a->Value = 1.5f;
    a->E(1).Share = 0.2f;
    c = s->NewChildNode(*a, 1);
    Give(*c, {{"J9", 1.5f}});
    c->VctDepth = 5;
    c->E(1).ZUtLevel = 4;
    b = s->NewChildNode(root, 3);
    Give(*b, {{"O14", 0.75f}, {"P15", 0.5f}});
    d = s->NewChildNode(*b, 1);
    Give(*d, {{"Q16", 0.75f}});
  }

  void Give(TMelyNode& node, std::vector<std::pair<const char*, float>> entries) {
    // ReplaceEntries sizes the entry list first; entries are 1-based, so list item i goes to E(i +
    // 1).
    s->ReplaceEntries(node, static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      node.E(static_cast<int>(i) + 1).Cell = static_cast<int16_t>(Cell(entries[i].first));
      node.E(static_cast<int>(i) + 1).Value = entries[i].second;
    }
  }

  // A chain of nodes with one move each, on cells 1, 2, ...
  TMelyNode* Chain(int length) {
    // Any earlier tree is freed with FaTorles first, so Chain may follow HandTree.
    if (s->Root != nullptr) s->FaTorles(s->Root);
    s->Root = s->NewRoot();
    TMelyNode* node = s->Root;
    for (int k = 1; k <= length; ++k) {
      s->ReplaceEntries(*node, 1);
      node->E(1).Cell = static_cast<int16_t>(k);
      // The last node gets no child, so the chain has exactly length nodes, one per level, and the
      // returned node holds the move on the cell numbered length.
      if (k < length) node = s->NewChildNode(*node, 1);
    }
    return node;
  }

  std::vector<std::string> Lines(const TFaDbgZForm& form) {
    std::vector<std::string> lines;
    // The tree view's text holds one line per item, indented two spaces per level.
    std::istringstream in(form.LepesTv.Text());
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  std::unique_ptr<TVunaPlayer> player;
  search::TDeepSearch* s = nullptr;
  TMelyNode* a = nullptr;
  TMelyNode* b = nullptr;
  TMelyNode* c = nullptr;
  TMelyNode* d = nullptr;

 private:
  std::function<void()> saved_pump_;
};

// --- The search-tree window ----------------------------------------------------

TEST_F(DebugViewTest, EveryEntryIsALineInPreOrderWithItsRecord) {
  // Lines come in pre-order. " }" ends a line whose move leads to a child with a single leaf, as
  // K12 leads to c and O14 to d.
  HandTree();
  s->LastStep = 2;
  TFaDbgZForm& form = fadbgz::ShowDebugForm();
  EXPECT_EQ(form.Caption(), "Fa megjelenit\xE9s");
  EXPECT_TRUE(form.Visible());
  fadbgz::ShowSearchTree(form, *s);

  EXPECT_EQ(Lines(form), (std::vector<std::string>{
                             "L11  1.50",
                             "  K12  1.50 }",
                             "    J9   1.50",
                             "  L13  2.00",
                             "M12 -0.25   0.50",
                             "N13  0.75",
                             "  O14  0.75 }",
                             "    Q16  0.75",
                             "  P15  0.50",
                         }));
  const std::vector<fadbgz::TTreeItemLink> expected = {
      {s->Root, 1, -1}, {a, 1, 0}, {c, 1, 1}, {a, 2, 0}, {s->Root, 2, -1},
      {s->Root, 3, -1}, {b, 1, 5}, {d, 1, 6}, {b, 2, 5},
  };
  // Links and lines must stay the same length, since a line's AbsoluteIndex is its link index.
  ASSERT_EQ(form.Links.Count(), 9);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(form.Links.Get(k).Node, expected[k].Node) << k;
    EXPECT_EQ(form.Links.Get2(k).EntryIndex, expected[k].EntryIndex) << k;
    EXPECT_EQ(form.Links.Get(k).ParentIndex, expected[k].ParentIndex) << k;
  }
  // An index outside 0..Count-1 throws.
  EXPECT_THROW(form.Links.Get(9), std::out_of_range);
  EXPECT_THROW(form.Links.Get(-1), std::out_of_range);
  // Five nodes (root, a, b, c, d) and nine lines; the root's five leaves are J9, L13, M12, Q16 and
  // P15.
  EXPECT_EQ(form.NodeEd.Text(), "5");
  EXPECT_EQ(form.AllasEd.Text(), "9");
  // The depth counts node levels in the whole tree: 3 here, 1 for a bare root, and 120 for a
  // 120-node chain of which only 100 lines are listed.
  EXPECT_EQ(form.MaxMelyEd.Text(), "3");
  EXPECT_EQ(s->Root->LeafCount, 5);
  EXPECT_EQ(form.MuvPanel.Text(), "M\xE9lyit");
  // The cursor is the arrow once listing is done.
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::kArrow);

  // A step the panel does not name leaves its text.
  s->LastStep = 0;
  fadbgz::ShowSearchTree(form, *s);
  EXPECT_EQ(form.MuvPanel.Text(), "M\xE9lyit");
  s->LastStep = 1;
  fadbgz::ShowSearchTree(form, *s);
  EXPECT_EQ(form.MuvPanel.Text(), "Sz\xE9les\xEDt\xE9s");
  EXPECT_EQ(form.LepesTv.Count(), 9);  // listed afresh, not twice

  // Clearing empties the view and the links together, keeping them the same length.
  fadbgz::ClearSearchTree(form);
  EXPECT_EQ(form.LepesTv.Count(), 0);
  EXPECT_EQ(form.Links.Count(), 0);
}

TEST_F(DebugViewTest, ARootWithoutMovesListsNothing) {
  // A null Root and a root with no entries both list nothing; the bare root still counts as one
  // level of depth.
  Load(kQuiet);
  player = NewPlayer(1);
  s = player->Search.get();
  TFaDbgZForm& form = fadbgz::ShowDebugForm();
  fadbgz::ShowSearchTree(form, *s);  // no tree at all
  EXPECT_EQ(form.NodeEd.Text(), "0");
  s->Root = s->NewRoot();
  fadbgz::ShowSearchTree(form, *s);
  EXPECT_EQ(form.LepesTv.Count(), 0);
  EXPECT_EQ(form.Links.Count(), 0);
  EXPECT_EQ(form.NodeEd.Text(), "0");
  EXPECT_EQ(form.AllasEd.Text(), "0");
  EXPECT_EQ(form.MaxMelyEd.Text(), "1");
}

TEST_F(DebugViewTest, NodesBelowLevel99AreNotListed) {
  Load(kQuiet);
  player = NewPlayer(1);
  s = player->Search.get();
  // Levels 0..99 are listed and the rest of the chain is left out, so the deepest listed item has
  // Level 99.
  Chain(120);
  TFaDbgZForm& form = fadbgz::ShowDebugForm();
  fadbgz::ShowSearchTree(form, *s);
  EXPECT_EQ(form.LepesTv.Count(), 100);
  EXPECT_EQ(form.Links.Count(), 100);
  EXPECT_EQ(form.NodeEd.Text(), "100");
  EXPECT_EQ(form.MaxMelyEd.Text(), "120");
  EXPECT_EQ(form.LepesTv.ItemAt(99)->Level(), 99);
}

TEST_F(DebugViewTest, BigTreesListOnlyTheFirstMovesAndThoseLeadingFurther) {
  // Below the root, each child's 301 moves are cut to the first 25 under 100 root moves, or the
  // first 15 under 400. Any move whose child has more than one leaf is also kept: entry 30, with
  // two leaves, is listed, while entry 31, with one, is not.
  struct Case {
    int root_moves;  // each with a child of 301 moves
    int first_listed;
  };
  for (const Case& k : {Case{100, 25}, Case{400, 15}}) {
    SCOPED_TRACE(k.root_moves);
    // SetUp again so every case starts from reset globals.
    SetUp();
    Load(kQuiet);
    player = NewPlayer(1);
    s = player->Search.get();
    s->Root = s->NewRoot();
    s->ReplaceEntries(*s->Root, k.root_moves);
    for (int i = 1; i <= k.root_moves; ++i) {
      s->Root->E(i).Cell = static_cast<int16_t>(i);
      TMelyNode* child = s->NewChildNode(*s->Root, i);
      s->ReplaceEntries(*child, 301);
      for (int j = 1; j <= 301; ++j) child->E(j).Cell = static_cast<int16_t>(j);
    }
    TMelyNode& first = *s->Root->E(1).Child;
    Give(*s->NewChildNode(first, 30), {{"A1", 0.0f}, {"A2", 0.0f}});  // two leaves: listed
    Give(*s->NewChildNode(first, 31), {{"A1", 0.0f}});                 // one leaf: not listed
    // The root itself is never thinned, however many moves it has.
    TFaDbgZForm& form = fadbgz::ShowDebugForm();
    fadbgz::ShowSearchTree(form, *s);
    const platform::TreeItem* top = form.LepesTv.FirstItem();
    int top_lines = 0;
    for (const platform::TreeItem* t = top; t != nullptr; t = t->NextSibling()) ++top_lines;
    EXPECT_EQ(top_lines, k.root_moves);
    std::vector<int> listed;
    // AbsoluteIndex maps a view item back to its link, which holds the entry index.
    for (const platform::TreeItem* t = top->FirstChild(); t != nullptr; t = t->NextSibling())
      listed.push_back(form.Links.Get(t->AbsoluteIndex()).EntryIndex);
    std::vector<int> expected;
    for (int i = 1; i <= k.first_listed; ++i) expected.push_back(i);
    expected.push_back(30);
    EXPECT_EQ(listed, expected);
    // Thinned-out lines get no links either.
    EXPECT_EQ(form.Links.Count(), form.LepesTv.Count());
  }
}

TEST_F(DebugViewTest, SelectingALineShowsItsFiguresAndReplaysItsMoves) {
  // Selecting a line fills the figure edits from its entry and node. It also replays the moves
  // from the root down to that entry on the board, engine first.
  HandTree();
  const int engine = decl::SideToMove;
  const int opponent = OpponentOf(engine);
  // A snapshot of the cells, so the test can check that only the line's moves differ.
  int32_t before[kCellCount + 1];
  std::copy(decl::Cells, decl::Cells + kCellCount + 1, before);
  // With the board view on and pointed at a form, the replay also draws the moves there, numbered
  // from 1.
  boardview::BoardViewOn = true;
  TTablaForm& board = platform::CreateForm<TTablaForm>();
  boardview::BoardViewForm = &board;
  TFaDbgZForm& form = fadbgz::ShowDebugForm();
  fadbgz::ShowSearchTree(form, *s);

  struct Case {
    int line;
    std::vector<std::string> edits;  // value, share, mass, ZLMax, node value, leaves, depth, threat depth
    std::vector<const char*> moves;
  };
  const Case cases[] = {
      {1, {"  1.500", "0.200000", "0.250000", "0.125000", "  1.50", "1", "1", "5"}, {"L11", "K12"}},
      {2, {"  1.500", "0.000000", "1.000000", "0.000000", "  0.00", "0", "0", "4"}, {"L11", "K12", "J9"}},
      {4, {" -0.250", "0.000000", "1.000000", "1.000000", "  0.00", "0", "0", "0"}, {"M12"}},
      {6, {"  0.750", "0.000000", "1.000000", "0.000000", "  0.00", "1", "1", "0"}, {"N13", "O14"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    form.LepesTv.Select(form.LepesTv.ItemAt(k.line));
    EXPECT_EQ((std::vector<std::string>{form.ErtekEd.Text(), form.ZEd.Text(), form.ZOsszEd.Text(),
                                        form.ZLMaxEd.Text(), form.SzelsoErtekEd.Text(), form.AgSzamEd.Text(),
                                        form.MelysegEd.Text(), form.VCTMelyEd.Text()}),
              k.edits);
    // The board holds exactly the line's moves, the sides alternating from
    // the engine's, and the side to move flipped once per move.
    ASSERT_EQ(decl::SearchMoveCount, static_cast<int>(k.moves.size()));
    int colour = engine;
    for (std::size_t i = 0; i < k.moves.size(); ++i) {
      EXPECT_EQ(decl::SearchMoveStack[i + 1], At(k.moves[i]));
      EXPECT_EQ(decl::Cells[Cell(k.moves[i])], colour) << k.moves[i];
      EXPECT_EQ(board.Tabla.CellState(At(k.moves[i]).x, At(k.moves[i]).y), colour) << k.moves[i];
      EXPECT_EQ(board.Tabla.CellLabel(At(k.moves[i]).x, At(k.moves[i]).y), std::to_string(i + 1));
      colour = OpponentOf(colour);
    }
    EXPECT_EQ(decl::SideToMove, k.moves.size() % 2 == 1 ? opponent : engine);
    int changed = 0;
    // Exactly as many cells differ as the line has moves, so each selection first took back the
    // previous line.
    for (int m = 1; m <= kCellCount; ++m) changed += decl::Cells[m] != before[m];
    EXPECT_EQ(changed, static_cast<int>(k.moves.size()));
  }
  // The earlier line's labels are gone from the board view.
  EXPECT_EQ(board.Tabla.CellLabel(At("L11").x, At("L11").y), "");
  EXPECT_EQ(board.Tabla.CellState(At("J9").x, At("J9").y), kEmpty);
  // The last line's moves are still on the board; UnmakeAll takes them back.
  util::UnmakeAll();
}

TEST_F(DebugViewTest, NodeInfoListsTheMovesFromTheRootAndKeepsTheFirst255Characters) {
  // The info edit lists the moves from the root to the given entry, each cell text padded to three
  // characters and followed by a space.
  HandTree();
  TFaDbgZForm& form = fadbgz::ShowDebugForm();
  fadbgz::ShowNodeInfo(form, c, 1);
  EXPECT_EQ(form.InfoEd.Text(), "L11 K12 J9  ");
  fadbgz::ShowNodeInfo(form, s->Root, 2);
  EXPECT_EQ(form.InfoEd.Text(), "M12 ");
  // A null node clears the edit.
  fadbgz::ShowNodeInfo(form, nullptr, 0);
  EXPECT_EQ(form.InfoEd.Text(), "");

  // 70 × 4 = 280 characters, cut to the first 255.
  TMelyNode* last = Chain(70);  // 70 moves of four characters each
  fadbgz::ShowNodeInfo(form, last, 1);
  std::string all;
  for (int m = 1; m <= 70; ++m) all += util::CellToText(m) + " ";
  EXPECT_EQ(form.InfoEd.Text(), all.substr(0, 255));
  // Cells 1 and 2 print as A1 and A2.
  EXPECT_EQ(form.InfoEd.Text().substr(0, 8), "A1  A2  ");
}

TEST_F(DebugViewTest, TheTreeAsTextForADeveloper) {
  // DebugFormText writes the form out as text: the caption on the first line, then label and value
  // lines for the edits, the line count, and the indented tree.
  HandTree();
  TFaDbgZForm& form = fadbgz::ShowDebugForm();
  form.SetCaption("Ciklus");
  fadbgz::ShowSearchTree(form, *s);
  form.LepesTv.Select(form.LepesTv.ItemAt(0));
  const std::string text = fadbgz::DebugFormText(form);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Ciklus");
  EXPECT_NE(text.find("\n\xC9rt\xE9k :   1.500\n"), std::string::npos);
  EXPECT_NE(text.find("\nSorok : 9\n"), std::string::npos);
  EXPECT_NE(text.find("\nL11  1.50\n  K12  1.50 }\n    J9   1.50\n"), std::string::npos);
  util::UnmakeAll();
}

// --- Trace stops ---------------------------------------------------------------

TEST_F(DebugViewTest, TheFirstStopOfTheProcessShowsNoWindow) {
  // The first stop of the process returns without opening a window or calling the controller. The
  // second opens the form and calls the controller.
  HandTree();
  decl::TraceMode = 2;
  int calls = 0;
  // While a stop waits, TraceMode reads 1; putting 2 back ends the wait after this round.
  fadbgz::SetTraceController([&](TFaDbgZForm&) {
    ++calls;
    decl::TraceMode = 2;
  });
  s->TraceStop("one", nullptr, 0);
  EXPECT_EQ(platform::FormCount(), 0u);
  EXPECT_EQ(calls, 0);
  s->TraceStop("two", nullptr, 0);
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(fadbgz::DebugFormExists);
  // The caption is the name passed to TraceStop.
  EXPECT_EQ(fadbgz::DebugForm->Caption(), "two");
}

TEST_F(DebugViewTest, AStopEndsOnItsModeACancelAClosedWindowOrAloneAndRestoresTheBoard) {
  // The wait calls the controller once per round until TraceMode changes, a cancel is requested or
  // the window is closed; with no controller the stop ends at once. In every case the board, the
  // side to move and the search moves are as before.
  struct Case {
    const char* name;
    int acting_round;  // 0: no controller
    std::function<void(TFaDbgZForm&)> act;
    int32_t mode_after;
    bool window_after;
  };
  const Case cases[] = {
      {"mode changed", 3, [](TFaDbgZForm&) { decl::TraceMode = 3; }, 3, true},
      {"cancel", 2, [](TFaDbgZForm&) { fadbgz::RequestTraceCancel(); }, 1, true},
      {"closed with its button", 1, [](TFaDbgZForm& f) { f.CancelBt.Click(); }, 1, false},
      {"no controller", 0, nullptr, 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    HandTree();
    // Past the silent first stop, so this stop opens the window.
    search::TraceStopCount = 1;
    decl::TraceMode = 2;
    const int side = decl::SideToMove;
    int32_t before[kCellCount + 1];
    std::copy(decl::Cells, decl::Cells + kCellCount + 1, before);

    int rounds = 0;
    std::vector<std::string> seen;
    if (k.act) {
      // Round 1 records what the stop shows, then selects a line so that the stop has moves to
      // take back.
      fadbgz::SetTraceController([&](TFaDbgZForm& form) {
        ++rounds;
        if (rounds == 1) {
          seen = Lines(form);
          seen.push_back(form.Caption());
          seen.push_back(form.InfoEd.Text());
          EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::kArrow);
          EXPECT_EQ(decl::TraceMode, 1);
          // Item 2 is J9, reached through L11 and K12 in the sorted list.
          form.LepesTv.Select(form.LepesTv.ItemAt(2));  // three moves on the board
          EXPECT_EQ(decl::SearchMoveCount, 3);
        }
        if (rounds == k.acting_round) k.act(form);
      });
    }
    // Node c with its entry 1 puts the path L11 K12 J9 in the info edit.
    s->TraceStop("Teszt", c, 1);

    EXPECT_EQ(rounds, k.acting_round);
    if (k.act) {
      // Sorted for the display: each side's moves best first.
      EXPECT_EQ(seen, (std::vector<std::string>{"L11  1.50", "  K12  1.50 }", "    J9   1.50", "  L13  2.00",
                                                "N13  0.75", "  P15  0.50", "  O14  0.75 }", "    Q16  0.75",
                                                "M12 -0.25   0.50", "Teszt", "L11 K12 J9  "}));
    }
    // A cancel or a closed window leaves TraceMode at 1; without a controller it stays at 2.
    EXPECT_EQ(decl::TraceMode, k.mode_after);
    EXPECT_EQ(fadbgz::DebugFormExists, k.window_after);
    EXPECT_EQ(platform::FormCount(), k.window_after ? 1u : 0u);
    // A window that stays is emptied, so no lines or links are left once the stop ends.
    if (k.window_after) {
      EXPECT_EQ(fadbgz::DebugForm->LepesTv.Count(), 0);
      EXPECT_EQ(fadbgz::DebugForm->Links.Count(), 0);
    }
    EXPECT_EQ(decl::SearchMoveCount, 0);
    EXPECT_TRUE(std::equal(decl::Cells + 1, decl::Cells + kCellCount + 1, before + 1));
    EXPECT_EQ(decl::SideToMove, side);
    // The stop ends with the hourglass cursor set.
    EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::kHourglass);
    TearDown();
  }
}

TEST_F(DebugViewTest, AWindowClosedWhileItIsFilledEndsTheStop) {
  // Closing the window from the pump that runs while the form is filled ends the stop after one
  // pump, leaving no form and nothing on the board.
  HandTree();
  search::TraceStopCount = 1;
  decl::TraceMode = 2;
  const int side = decl::SideToMove;
  int pumps = 0;
  platform::SetPendingMessagesHook([&] {
    ++pumps;
    if (fadbgz::DebugFormExists) fadbgz::DebugForm->Close();
  });
  s->TraceStop("Ciklus", nullptr, 0);
  EXPECT_EQ(pumps, 1);
  EXPECT_FALSE(fadbgz::DebugFormExists);
  EXPECT_EQ(platform::FormCount(), 0u);
  EXPECT_EQ(decl::SearchMoveCount, 0);
  EXPECT_EQ(decl::SideToMove, side);
  platform::SetPendingMessagesHook({});
}

// The tree each stop shows is the search's own, line for line.
void ExpectModelMatchesTree(const TFaDbgZForm& form) {
  // There must be a line and a link at each index.
  ASSERT_EQ(form.LepesTv.Count(), form.Links.Count());
  for (int k = 0; k < form.Links.Count(); ++k) {
    const fadbgz::TTreeItemLink& link = form.Links.Get(k);
    const platform::TreeItem* line = form.LepesTv.ItemAt(k);
    const search::TNodeEntry& e = link.Node->E(link.EntryIndex);
    EXPECT_EQ(line->Text().substr(0, 3), util::CellToText(e.Cell)) << k;
    // The " }" mark appears exactly when the entry's child has a single leaf.
    EXPECT_EQ(line->Text().find(" }") != std::string::npos, e.Child != nullptr && e.Child->LeafCount == 1) << k;
    const int parent_line = line->Parent() != nullptr ? line->Parent()->AbsoluteIndex() : -1;
    // The link's parent index matches the view's parent line, and that line's entry leads to this
    // link's node. Top lines belong to the root, which has no parent.
    ASSERT_EQ(link.ParentIndex, parent_line) << k;
    if (parent_line >= 0) {
      const fadbgz::TTreeItemLink& up = form.Links.Get(parent_line);
      EXPECT_EQ(up.Node->E(up.EntryIndex).Child, link.Node) << k;
    } else {
      EXPECT_EQ(link.Node->Parent, nullptr) << k;
    }
  }
}

TEST_F(DebugViewTest, ASmallSearchStopsAtItsTracePoints) {
  // A real search run by Think stops at the trace points its mode selects. Each stop's tree must
  // match the search's, and its deepest line must replay.
  struct Case {
    int32_t mode;
    const char* stops;  // the captions, a run of equal ones written once
  };
  const Case cases[] = {
      {2, "(Ciklus,FoCiklus,)+Keszen van,"},
      {3, "FoCiklus,"},
      {4, "Keszen van,"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    SetUp();
    Load(kQuiet);
    player = NewPlayer(1);
    ScriptSearcher(*player);
    s = player->Search.get();
    // Two short cycles.
    s->CycleCount = 2;
    for (int i = 1; i <= 2; ++i) {
      s->CycleB[i] = 1.0f;
      s->CycleZLimit[i] = 0.0f;
      s->CycleNALimit[i] = 60;
    }
    s->MinNode = 0;
    s->StabilityOn = 0;
    int32_t before[kCellCount + 1];
    std::copy(decl::Cells, decl::Cells + kCellCount + 1, before);
    const int side = decl::SideToMove;

    search::TraceStopCount = 1;  // an earlier stop of the process was the silent one
    decl::TraceMode = k.mode;
    std::vector<std::string> captions;
    int replayed = 0;
    fadbgz::SetTraceController([&](TFaDbgZForm& form) {
      captions.push_back(form.Caption());
      ExpectModelMatchesTree(form);
      EXPECT_GT(form.LepesTv.Count(), 0);
      // The deepest line replays all its moves.
      int deepest = 0;
      for (int i = 0; i < form.LepesTv.Count(); ++i)
        if (form.LepesTv.ItemAt(i)->Level() > form.LepesTv.ItemAt(deepest)->Level()) deepest = i;
      form.LepesTv.Select(form.LepesTv.ItemAt(deepest));
      // A line at Level L replays L + 1 moves, from the root's move down.
      EXPECT_EQ(decl::SearchMoveCount, form.LepesTv.ItemAt(deepest)->Level() + 1);
      replayed += decl::SearchMoveCount;
      // Restoring the mode ends this wait and lets later trace points stop again.
      decl::TraceMode = k.mode;
    });
    ASSERT_TRUE(player->Think());

    std::string runs;
    // Runs of equal captions are written once, so mode 2's repeated cycles collapse to fit the
    // pattern.
    for (std::size_t i = 0; i < captions.size(); ++i)
      if (i == 0 || captions[i] != captions[i - 1]) runs += captions[i] + ",";
    EXPECT_TRUE(std::regex_match(runs, std::regex(k.stops))) << runs;
    if (k.mode == 2) {
      // One "Ciklus" stop per iteration.
      EXPECT_EQ(std::count(captions.begin(), captions.end(), "Ciklus"), s->IterationCount);
    }
    EXPECT_GT(replayed, static_cast<int>(captions.size()));  // some line below the root was replayed
    EXPECT_EQ(decl::TraceMode, k.mode);
    EXPECT_EQ(decl::SearchMoveCount, 0);
    // Every stop took back what it replayed.
    EXPECT_TRUE(std::equal(decl::Cells + 1, decl::Cells + kCellCount + 1, before + 1));
    EXPECT_EQ(decl::SideToMove, side);
    TearDown();
  }
}

TEST_F(DebugViewTest, ThePlayersDebugViewShowsItsSortedTree) {
  // ShowDebugView opens the window only for modes 1 and 2, and lists the tree sorted as at a trace
  // stop.
  struct Case {
    int32_t mode;
    bool shown;
  };
  for (const Case& k : {Case{1, true}, Case{2, true}, Case{0, false}, Case{4, false}}) {
    SCOPED_TRACE(k.mode);
    SetUp();
    HandTree();
    player->ShowDebugView(k.mode);
    ASSERT_EQ(fadbgz::DebugFormExists, k.shown);
    if (!k.shown) continue;
    const TFaDbgZForm& form = *fadbgz::DebugForm;
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.LepesTv.Count(), 9);
    EXPECT_EQ(form.LepesTv.ItemAt(4)->Text(), "N13  0.75");  // sorted: M12 went last, P15 first under N13
    EXPECT_EQ(form.LepesTv.ItemAt(5)->Text(), "P15  0.50");
    EXPECT_EQ(form.LepesTv.ItemAt(8)->Text(), "M12 -0.25   0.50");
    TearDown();
  }
}

TEST_F(DebugViewTest, ClosingTheWindowPutsThePendingStoneOnTheBoardView) {
  // Closing the window takes back the replayed line, then places the board form's pending stone on
  // A1 for the side to move.
  HandTree();
  boardview::BoardViewOn = true;
  TTablaForm& board = platform::CreateForm<TTablaForm>();
  boardview::BoardViewForm = &board;
  board.PendingStone = At("A1");
  TFaDbgZForm& form = fadbgz::ShowDebugForm();
  fadbgz::ShowSearchTree(form, *s);
  const int root_side = decl::SideToMove;
  // Item 2 puts L11, K12 and J9 on the board before the close.
  form.LepesTv.Select(form.LepesTv.ItemAt(2));
  form.CancelBt.Click();
  platform::ProcessMessages();
  EXPECT_FALSE(fadbgz::DebugFormExists);
  EXPECT_EQ(decl::SearchMoveCount, 0);
  // No pending side: the side to move stays the root's, never 0.
  EXPECT_EQ(decl::SideToMove, root_side);
  EXPECT_EQ(decl::Cells[Cell("A1")], decl::SideToMove);
  EXPECT_EQ(board.Tabla.CellState(1, 1), decl::SideToMove);
  EXPECT_EQ(board.Tabla.CellLabel(At("L11").x, At("L11").y), "");
}

// --- The board view ------------------------------------------------------------

class BoardViewTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    boardview::InitBoardView();
    platform::InitWidgets();
  }
  void TearDown() override {
    boardview::InitBoardView();
    platform::InitWidgets();
  }
};

TEST_F(BoardViewTest, SettersRepaintOnlyAChangedCell) {
  // Each setter repaints the cell only when its value changes: the first call draws, and the same
  // call again draws nothing.
  TTablaComponent board;
  platform::RecordingCanvas canvas;
  // The component draws on the canvas it is given, so the recording canvas sees every repaint.
  board.SetCanvas(&canvas);
  struct Case {
    const char* name;
    std::function<void(TTablaComponent&)> set;
  };
  const Case cases[] = {
      {"state", [](TTablaComponent& t) { t.SetCellState(4, 5, kBlack); }},
      {"mark", [](TTablaComponent& t) { t.SetCellMark(4, 5, boardview::kSquare); }},
      {"label", [](TTablaComponent& t) { t.SetCellLabel(4, 5, "12"); }},
      {"colour", [](TTablaComponent& t) { t.SetCellColour(4, 5, kGreen); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    canvas.ClearOps();
    k.set(board);
    EXPECT_FALSE(canvas.Ops().empty());
    canvas.ClearOps();
    k.set(board);
    EXPECT_TRUE(canvas.Ops().empty());
  }

  // Labels keep three characters; the same three again draw nothing.
  board.SetCellLabel(2, 2, "12345");
  EXPECT_EQ(board.CellLabel(2, 2), "123");
  canvas.ClearOps();
  board.SetCellLabel(2, 2, "1234");
  board.SetCellLabel(2, 2, "123");
  EXPECT_TRUE(canvas.Ops().empty());

  // Clearing repaints only the cells that had something.
  board.SetCellMark(7, 7, boardview::kCircle);
  canvas.ClearOps();
  board.ClearMarks();
  EXPECT_EQ(board.CellMarkAt(4, 5), 0);
  EXPECT_EQ(board.CellMarkAt(7, 7), 0);
  EXPECT_EQ(std::count_if(canvas.Ops().begin(), canvas.Ops().end(),
                          [](const platform::DrawOp& op) { return op.kind == platform::DrawOp::Kind::kFillCircle; }),
            2);  // the stone at (4, 5) and its colour disc
  EXPECT_EQ(std::count_if(canvas.Ops().begin(), canvas.Ops().end(),
                          [](const platform::DrawOp& op) { return op.kind == platform::DrawOp::Kind::kFillRect; }),
            1);  // the empty cell (7, 7)
  // Each second clear finds nothing left and draws nothing, so only the first ClearLabels and the
  // first ResetColours add ops.
  canvas.ClearOps();
  board.ClearMarks();
  board.ClearLabels();
  board.ClearLabels();
  board.ResetColours();
  board.ResetColours();
  EXPECT_EQ(board.CellLabel(2, 2), "");
  EXPECT_EQ(board.CellColour(4, 5), boardview::NoColour);
  // On this 20-row board with row 1 at the bottom, a cell centres at x = 8 + 24x and y = 512 -
  // 24y. So (4, 5) sits at (104, 392), and (2, 2) covers 44..68 by 452..476.
  EXPECT_EQ(canvas.OpTexts(), (std::vector<std::string>{
                                  // (2, 2) loses its label
                                  "FillRect 44 452 68 476 #DCB35C",
                                  "Line 44 464 68 464 #000000",
                                  "Line 56 452 56 476 #000000",
                                  // (4, 5) loses its label, then its colour
                                  "FillCircle 104 392 10 #000000",
                                  "FillCircle 104 392 10 #40FF40",
                                  "FillCircle 104 392 10 #000000",
                              }));
}

TEST_F(BoardViewTest, ACellIsPaintedStoneOrBoardThenColourMarkAndLabel) {
  // PaintCellOn draws a stone, preceded by three grey arcs when shaded, or else the board square
  // with the grid lines that reach into the board. Then it draws the colour disc, the red mark and
  // the centred label, white on a black stone and black otherwise.
  struct Case {
    const char* name;
    int x, y;
    int32_t state;
    uint8_t mark;
    const char* label;
    platform::Colour colour;
    bool shaded;
    bool row_one_at_top;
    std::vector<std::string> ops;
  };
  // (3, 5) centres at (80, 392); "ab" is 12 by 10 at size 10, so the label starts at (74, 387),
  // and "7", 6 wide, starts at 77. Corner cells draw only the half lines that stay on the board,
  // and a blocked cell gets just its label.
  const Case cases[] = {
      {"black stone, square, label", 3, 5, kBlack, boardview::kSquare, "ab", boardview::NoColour, false, false,
       {"FillCircle 80 392 10 #000000", "Line 72 384 88 384 #FF0000", "Line 88 384 88 400 #FF0000",
        "Line 88 400 72 400 #FF0000", "Line 72 400 72 384 #FF0000", "Text 74 387 \"ab\" #FFFFFF 10px"}},
      {"shaded white stone, circle, label", 3, 5, kWhite, boardview::kCircle, "7", boardview::NoColour, true, false,
       {"Arc 80 392 11 20 80 #808080", "Arc 80 392 11 140 80 #808080", "Arc 80 392 11 260 80 #808080",
        "FillCircle 80 392 10 #FFFFFF", "Arc 80 392 4 0 360 #FF0000", "Text 77 387 \"7\" #000000 10px"}},
      {"empty lower left corner, colour, triangle", 1, 1, kEmpty, boardview::kTriangle, "12", kGreen, false, false,
       {"FillRect 20 476 44 500 #DCB35C", "Line 32 488 44 488 #000000", "Line 32 476 32 488 #000000",
        "FillCircle 32 488 10 #40FF40", "Line 32 480 40 496 #FF0000", "Line 40 496 24 496 #FF0000",
        "Line 24 496 32 480 #FF0000", "Text 26 483 \"12\" #000000 10px"}},
      {"empty upper right corner", 20, 20, kEmpty, 0, "", boardview::NoColour, false, false,
       {"FillRect 476 20 500 44 #DCB35C", "Line 476 32 488 32 #000000", "Line 488 32 488 44 #000000"}},
      {"row 20 at the bottom", 20, 20, kEmpty, 0, "", boardview::NoColour, false, true,
       {"FillRect 476 476 500 500 #DCB35C", "Line 476 488 488 488 #000000", "Line 488 476 488 488 #000000"}},
      {"inner empty cell", 5, 5, kEmpty, 0, "", boardview::NoColour, false, false,
       {"FillRect 116 380 140 404 #DCB35C", "Line 116 392 140 392 #000000", "Line 128 380 128 404 #000000"}},
      {"blocked cell", 5, 5, kBlocked, 0, "X", boardview::NoColour, false, false,
       {"Text 125 387 \"X\" #000000 10px"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TTablaComponent board;
    board.ShadedStones = k.shaded;
    // RowOneAtTop turns the rows round, moving (20, 20) from the top edge to the bottom.
    board.RowOneAtTop = k.row_one_at_top;
    board.SetCellState(k.x, k.y, k.state);
    board.SetCellMark(k.x, k.y, k.mark);
    board.SetCellLabel(k.x, k.y, k.label);
    board.SetCellColour(k.x, k.y, k.colour);
    platform::RecordingCanvas canvas;
    board.PaintCellOn(canvas, k.x, k.y);
    EXPECT_EQ(canvas.OpTexts(), k.ops);
  }
}

TEST_F(BoardViewTest, WithNoPlayerThePositionShowsStonesAndNumberedSearchMoves) {
  // With no player, ShowPosition copies every cell from the board and numbers the search moves 1
  // and 2 in order. Marks, colours, value labels and info panels stay empty.
  Load(kQuiet);
  util::MakeMove(Cell("L11"));
  util::MakeMove(Cell("M12"));
  TTablaForm& form = platform::CreateForm<TTablaForm>();
  boardview::ShowPosition(form);
  for (int x = 1; x <= kBoardSize; ++x)
    for (int y = 1; y <= kBoardSize; ++y) {
      EXPECT_EQ(form.Tabla.CellState(x, y), decl::Board(x, y)) << x << "," << y;
      const int m = CellIndex(x, y);
      EXPECT_EQ(form.Tabla.CellLabel(x, y), m == Cell("L11") ? "1" : m == Cell("M12") ? "2" : "") << x << "," << y;
      EXPECT_EQ(form.Tabla.CellMarkAt(x, y), 0);
      EXPECT_EQ(form.Tabla.CellColour(x, y), boardview::NoColour);
    }
  EXPECT_EQ(form.ChosenValueLb.Text(), "");
  EXPECT_EQ(form.LastMoveLb.Text(), "");
  for (const platform::Panel& p : form.InfoPanels) EXPECT_FALSE(p.Visible());
  // Eight stones drawn, two of them labelled.
  EXPECT_EQ(std::count_if(form.Screen.Ops().begin(), form.Screen.Ops().end(),
                          [](const platform::DrawOp& op) { return op.kind == platform::DrawOp::Kind::kText; }),
            2);

  // Nothing changed: only the numbered stones are drawn again (their labels
  // are cleared and written anew), no empty cell.
  form.Screen.ClearOps();
  boardview::ShowPosition(form);
  for (const platform::DrawOp& op : form.Screen.Ops()) EXPECT_NE(op.kind, platform::DrawOp::Kind::kFillRect);
  EXPECT_EQ(std::count_if(form.Screen.Ops().begin(), form.Screen.Ops().end(),
                          [](const platform::DrawOp& op) { return op.kind == platform::DrawOp::Kind::kText; }),
            2);
  // Takes back the two search moves.
  util::UnmakeAll();
}

TEST_F(BoardViewTest, ThePlayerToViewFollowsTheViewFlagsAndTheColourChange) {
  // CurrentPlayerForView picks the player whose figures the board shows. In these cases, no
  // current colour gives nullptr, and black to move normally gives black. Black's flag or the
  // colour change gives white, and white's flag together with the change gives black again. A
  // choice that is not registered gives nullptr rather than the other player.
  StubPlayer black_player;
  StubPlayer white_player;
  struct Case {
    int current;
    bool black_registered, white_registered;
    bool black_flag, white_flag, colour_changed;
    const TPlayer* expected;
  };
  const Case cases[] = {
      {0, true, true, false, false, false, nullptr},
      {1, false, true, false, false, false, nullptr},
      {1, true, true, false, false, false, &black_player},
      {2, true, true, false, false, false, &white_player},
      {1, true, true, true, false, false, &white_player},
      {1, true, false, true, false, false, nullptr},
      {1, true, true, false, true, false, &black_player},
      {1, true, true, false, false, true, &white_player},
      {1, true, false, false, false, true, nullptr},
      {1, true, true, false, true, true, &black_player},
  };
  for (const Case& k : cases) {
    decl::CurrentColour = k.current;
    decl::PlayersArray[1] = k.black_registered ? &black_player : nullptr;
    decl::PlayersArray[2] = k.white_registered ? &white_player : nullptr;
    black_player.ViewFlag = k.black_flag;
    white_player.ViewFlag = k.white_flag;
    decl::ColourChanged = k.colour_changed;
    EXPECT_EQ(boardview::CurrentPlayerForView(), k.expected)
        << k.current << k.black_registered << k.white_registered << k.black_flag << k.white_flag << k.colour_changed;
  }
  // The stub players live on this stack, so the shared array is cleared before they go.
  decl::PlayersArray[1] = decl::PlayersArray[2] = nullptr;
}

TEST_F(BoardViewTest, ThePlayersMoveAndChosenValueAreShown) {
  // With a registered player, ShowPosition marks BestMove with a triangle and names it. It shows
  // one info panel per InfoCount and the value of the chosen candidate, which is also stored at
  // MoveValues[MoveCount].
  Load(kQuiet);
  StubPlayer p;
  decl::PlayersArray[decl::CurrentColour] = &p;
  p.InfoCount = 2;
  p.CandidateCount = 2;
  p.CandidateValues[2] = 1.25f;
  p.ChosenIndex = 2;
  decl::BestMove = At("C4");
  TTablaForm& form = platform::CreateForm<TTablaForm>();
  boardview::ShowPosition(form);
  EXPECT_EQ(form.Tabla.CellMarkAt(3, 4), boardview::kTriangle);
  EXPECT_EQ(form.LastMoveLb.Text(), "C4 ");
  EXPECT_EQ(form.LastCountLb.Text(), "0");
  EXPECT_EQ(form.LastValueLb.Text(), "0.00");
  EXPECT_TRUE(form.InfoPanels[0].Visible());
  EXPECT_TRUE(form.InfoPanels[1].Visible());
  EXPECT_FALSE(form.InfoPanels[2].Visible());
  EXPECT_EQ(form.ChosenValueLb.Text(), "1.250");
  EXPECT_EQ(decl::MoveValues[decl::MoveCount], 1.25f);

  // A negative view value at the move blanks its count and value labels.
  boardview::ViewValues(3, 4) = -1.0f;  // no figures at that move
  boardview::ShowPosition(form);
  EXPECT_EQ(form.LastCountLb.Text(), "");
  EXPECT_EQ(form.LastValueLb.Text(), "");
  decl::PlayersArray[decl::CurrentColour] = nullptr;
}

TEST_F(BoardViewTest, EmptyCellsAreColouredByTheirValueLevel) {
  // With the value box ticked, on a 0..1 range an empty cell's level is ten times its value,
  // rounded half to even. Level 0 and values below the range get no colour, and stones are never
  // coloured. With the number box ticked, the level is the label.
  Load(kQuiet);
  StubPlayer p;
  decl::PlayersArray[decl::CurrentColour] = &p;
  p.ValueTable(1, 1) = 0.5f;    // level 5
  p.ValueTable(2, 1) = 0.25f;   // 2.5: level 2, half to even
  p.ValueTable(3, 1) = 0.375f;  // 3.75: level 4
  p.ValueTable(4, 1) = 0.04f;   // level 0
  p.ValueTable(5, 1) = 1.2f;    // level 12: the top step
  p.ValueTable(6, 1) = -0.5f;   // below the range
  p.ValueTable(10, 10) = 0.9f;  // a stone stands there
  struct Case {
    const char* name;
    const char* min;
    const char* max;
    bool hide_green;
    std::vector<std::pair<platform::Colour, const char*>> row;  // cells A1..F1
  };
  const auto none = std::make_pair(boardview::NoColour, "");
  // Range text that does not read as numbers gives the same colours as 0 to 1, and an empty or
  // reversed range colours nothing.
  const Case cases[] = {
      {"0 to 1", "0", "1", false, {{kGreen, "5"}, {kBlue, "2"}, {kCyan, "4"}, none, {kRed, "12"}, none}},
      {"unreadable range", "x", " 1 ", false, {{kGreen, "5"}, {kBlue, "2"}, {kCyan, "4"}, none, {kRed, "12"}, none}},
      {"hidden step", "0", "1", true, {none, {kBlue, "2"}, {kCyan, "4"}, none, {kRed, "12"}, none}},
      {"min equals max", "1", "1", false, {none, none, none, none, none, none}},
      {"min above max", "2", "1", false, {none, none, none, none, none, none}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    platform::InitWidgets();
    TTablaForm& form = platform::CreateForm<TTablaForm>();
    form.ErtekCb.SetChecked(true);
    form.SzamCb.SetChecked(true);
    form.MinEd.SetText(k.min);
    form.MaxEd.SetText(k.max);
    // Hiding scale entry 2 removes green, level 5, leaving that cell with no colour and no label.
    if (k.hide_green) form.ColourScale[2].Shown = false;
    boardview::ShowPosition(form);
    for (int x = 1; x <= 6; ++x) {
      EXPECT_EQ(form.Tabla.CellColour(x, 1), k.row[x - 1].first) << x;
      EXPECT_EQ(form.Tabla.CellLabel(x, 1), k.row[x - 1].second) << x;
    }
    EXPECT_EQ(form.Tabla.CellColour(10, 10), boardview::NoColour);
    EXPECT_EQ(form.Tabla.CellColour(10, 11), boardview::NoColour);  // value 0
  }

  // Unticked, nothing is coloured.
  platform::InitWidgets();
  TTablaForm& form = platform::CreateForm<TTablaForm>();
  boardview::ShowPosition(form);
  EXPECT_EQ(form.Tabla.CellColour(1, 1), boardview::NoColour);
  decl::PlayersArray[decl::CurrentColour] = nullptr;
}

TEST_F(BoardViewTest, SetStoneAndShowNeverLeavesNoSideToMove) {
  // SetStoneAndShow takes back the search moves and sets the side to move to PendingSide when that
  // is 1 or 2, otherwise to the side before the search moves. It then places PendingStone for that
  // side, but (0, 0) and x 25 lie off the board and place nothing.
  struct Case {
    int32_t pending_side;
    XY pending_stone;
    int32_t side_after;  // 0: the side before the search moves
  };
  const Case cases[] = {
      {0, {0, 0}, 0}, {0, {1, 1}, 0}, {1, {0, 0}, 1}, {2, {1, 1}, 2}, {5, {1, 1}, 0}, {1, {25, 1}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.pending_side) + " " + std::to_string(k.pending_stone.x));
    // SetUp again so each case starts from reset globals.
    SetUp();
    Load(kQuiet);
    const int root_side = decl::SideToMove;
    util::MakeMove(Cell("L11"));
    util::MakeMove(Cell("M12"));
    util::MakeMove(Cell("N13"));
    TTablaForm& form = platform::CreateForm<TTablaForm>();
    form.PendingSide = k.pending_side;
    form.PendingStone = k.pending_stone;
    boardview::SetStoneAndShow(form);
    const int side = k.side_after != 0 ? k.side_after : root_side;
    EXPECT_EQ(decl::SearchMoveCount, 0);
    EXPECT_EQ(decl::SideToMove, side);
    EXPECT_EQ(decl::Cells[Cell("L11")], kEmpty);
    const bool stone = k.pending_stone.x == 1;
    EXPECT_EQ(decl::Board(1, 1), stone ? side : kEmpty);
    EXPECT_EQ(form.Tabla.CellState(1, 1), stone ? side : kEmpty);
  }
}

// Set TESSEL_UPDATE_GOLDEN=1 to rewrite the golden picture after a deliberate
// change; open it in a browser before committing it.
TEST_F(BoardViewTest, ThePictureOfASmallPositionMatchesItsGoldenFile) {
  // On a 7 by 7 view the picture is 7 × 24 + 40 = 208 pixels square, and a disc at (x, y) centres
  // at (8 + 24x, 200 - 24y), so C3 lies at (80, 128).
  Load(Position{"C3 D4 E5", "D3 E4 F5"});
  util::MakeMove(Cell("C5"));
  util::MakeMove(Cell("B2"));
  TTablaForm& form = platform::CreateForm<TTablaForm>();
  // ColumnCount and RowCount shrink the view to 7 by 7 before it is drawn.
  form.Tabla.ColumnCount = 7;
  form.Tabla.RowCount = 7;
  boardview::ShowPosition(form);
  form.Tabla.SetCellMark(6, 6, boardview::kSquare);
  form.Tabla.SetCellColour(7, 7, kCyan);
  const std::string doc = boardview::BoardViewSvg(form.Tabla);
  const std::string golden = std::string(TESSEL_SOURCE_DIR) + "/tests/golden/board_view_small.svg";
  // The file is written before the checks, so an update run passes against what it has just
  // written.
  if (std::getenv("TESSEL_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << doc;
  EXPECT_EQ(testsupport::XmlFault(doc), "");
  EXPECT_EQ(doc, ReadFile(golden));
  EXPECT_NE(doc.find("width=\"208\" height=\"208\""), std::string::npos);

  // Every stone is a disc of its colour at its cell's centre (row 1 at the
  // bottom), and the search moves carry their numbers.
  const auto disc = [](const char* name, const char* fill) {
    const XY c = At(name);
    return "<circle cx=\"" + std::to_string(8 + 24 * c.x) + "\" cy=\"" + std::to_string(200 - 24 * c.y) +
           "\" r=\"10\" fill=\"" + fill + "\"/>";
  };
  for (const char* b : {"C3", "D4", "E5", "C5"}) EXPECT_NE(doc.find(disc(b, "#000000")), std::string::npos) << b;
  for (const char* w : {"D3", "E4", "F5", "B2"}) EXPECT_NE(doc.find(disc(w, "#FFFFFF")), std::string::npos) << w;
  EXPECT_NE(doc.find("fill=\"#FFFFFF\" xml:space=\"preserve\">1</text>"), std::string::npos);
  // Label 2 on B2 has its centre at (56, 152); taking half of its 6 by 10 size gives (53, 147),
  // and the baseline adds 8 to reach 155.
  EXPECT_NE(doc.find("<text x=\"53\" y=\"155\" font-family=\"monospace\" font-size=\"10\" fill=\"#000000\" "
                     "xml:space=\"preserve\">2</text>"),
            std::string::npos);
  util::UnmakeAll();

  // The file goes into the dump folder, and nowhere without one.
  EXPECT_FALSE(boardview::WriteBoardViewSvg(form.Tabla, "board.svg"));
  EXPECT_FALSE(std::filesystem::exists("board.svg"));
  const test::ScratchFolder scratch;
  // The scratch path must end in a separator, since the file name is appended to it directly.
  decl::DumpFolder = scratch.path();
  ASSERT_TRUE(boardview::WriteBoardViewSvg(form.Tabla, "board.svg"));
  EXPECT_EQ(ReadFile(scratch.path() + "board.svg"), doc);
  // Cleared so later tests write no files.
  decl::DumpFolder.clear();
}

}  // namespace
}  // namespace tessel::searchtest
