// The engine's modules, started and stopped in one fixed order. The program
// runs them around its protocol loop; tests and benchmarks start the engine
// the same way.
#pragma once

namespace tessel::startup {

// Every module's start-up step, in dependency order (also a full reset).
void StartModules();
// Every module's stop step, in the reverse order.
void StopModules();

}  // namespace tessel::startup
