// pbrain-tessel: a five-in-a-row engine driven by a game manager over
// standard input and output.
#include "brain/book.h"
#include "brain/declarations.h"
#include "brain/exports.h"
#include "brain/hash.h"
#include "brain/pbrain.h"
#include "brain/pisqpipe.h"
#include "brain/util.h"
#include "platform/console.h"

namespace {

using namespace tessel;

void Nothing() {}

struct ModuleSteps {
  void (*start)();
  void (*stop)();
};

// The modules start in dependency order and stop in the reverse order. The
// protocol comes last: its loop is the program.
constexpr ModuleSteps kModules[] = {
    {decl::InitDeclarations, decl::DoneDeclarations},  // game state, line records, data folder
    {hash::InitHash, hash::DoneHash},                   // cell keys, transposition tables
    {book::InitBook, Nothing},                          // opening book variables
    // player declarations (PlayersArray emptied)
    {util::InitUtil, Nothing},  // board utilities: seeds the generators
    // evaluators; line evaluators (imagined-stone maps)
    // search modules
    {exports::InitExports, Nothing},  // exported functions
    {pbrain::InitAboutText, Nothing},
    {pisqpipe::InitProtocol, pisqpipe::DoneProtocol},
};

}  // namespace

int main() {
  // A manager that goes away must not kill us mid-line: a failed write ends
  // the process in order instead.
  platform::IgnoreSigpipe();
  for (const ModuleSteps& m : kModules) m.start();
  const int code = pisqpipe::RunProtocolLoop(platform::StdinLines());
  for (auto m = std::rbegin(kModules); m != std::rend(kModules); ++m) m->stop();
  platform::ExitProcess(code);
}
