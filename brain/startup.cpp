#include "brain/startup.h"

#include <algorithm>
#include <iterator>

#include "brain/book.h"
#include "brain/declarations.h"
#include "brain/exports.h"
#include "brain/hash.h"
#include "brain/pbrain.h"
#include "brain/pisqpipe.h"
#include "brain/time_guard.h"
#include "brain/util.h"
#include "lines/virtual_stones.h"
#include "players/five_four.h"
#include "players/line_shape.h"
#include "platform/widgets.h"
#include "search/board_view.h"
#include "search/fadbgz.h"
#include "search/melyz.h"
#include "vct/cost_squares.h"
#include "vct/line_threat.h"

namespace tessel::startup {
namespace {

void Nothing() {}

void EmptyPlayersArray() { std::fill(std::begin(decl::PlayersArray), std::end(decl::PlayersArray), nullptr); }

struct ModuleSteps {
  void (*start)();
  void (*stop)();
};

// The modules start in dependency order and stop in the reverse order. The
// protocol comes last: its loop is the program.
constexpr ModuleSteps kModules[] = {
    {decl::InitDeclarations, decl::DoneDeclarations},  // game state, line records, data folder
    {hash::InitHash, hash::DoneHash},                   // cell keys, transposition tables
    {hash::PrepareTables, Nothing},                     // the tables' memory
    {book::InitBook, Nothing},                          // opening book variables
    {EmptyPlayersArray, Nothing},                       // player declarations
    {util::InitUtil, Nothing},                          // board utilities: seeds the generators
    {timeguard::InitTimeGuard, Nothing},                // turn time limit: none outside a turn
    {lineshape::InitLineShape, Nothing},                // evaluators
    {fivefour::InitFiveFour, Nothing},
    {lines::InitVirtualStoneMaps, lines::FinalizeVirtualStoneMaps},  // imagined-stone maps
    {linethreat::InitLineThreat, Nothing},              // threat-space search
    {costsquares::InitZoneStamps, costsquares::FinalizeZoneStamps},
    {platform::InitWidgets, platform::DoneWidgets},     // headless window layer of the debug views
    {search::InitSearch, Nothing},                      // deep search
    {fadbgz::InitDebugWindow, Nothing},                 // search-tree debug window
    {boardview::InitBoardView, Nothing},                // debug board view
    {exports::InitExports, Nothing},  // exported functions
    {pbrain::InitAboutText, Nothing},
    {pisqpipe::InitProtocol, pisqpipe::DoneProtocol},
};

}  // namespace

void StartModules() {
  for (const ModuleSteps& m : kModules) m.start();
}

void StopModules() {
  for (auto m = std::rbegin(kModules); m != std::rend(kModules); ++m) m->stop();
}

}  // namespace tessel::startup
