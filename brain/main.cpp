// pbrain-tessel: a five-in-a-row engine driven by a game manager over
// standard input and output.
#include "brain/pisqpipe.h"
#include "brain/startup.h"
#include "platform/console.h"

int main() {
  using namespace tessel;
  // A manager that goes away must not kill us mid-line: a failed write ends
  // the process in order instead.
  platform::IgnoreSigpipe();
  startup::StartModules();
  const int code = pisqpipe::RunProtocolLoop(platform::StdinLines());
  startup::StopModules();
  platform::ExitProcess(code);
}
