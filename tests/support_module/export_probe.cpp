// A stand-in for an external player module. It is loaded into a host that
// exports the engine's functions and calls them by name: the references below
// stay undefined in this module and the dynamic loader binds them to the
// host's exported symbols, exactly as for a real player module.
#include <dlfcn.h>

#include <cstdint>

extern "C" {

struct TCellCoord {
  int16_t x;
  int16_t y;
};

int32_t GetTableField(TCellCoord f);
int32_t NextColour();
int32_t nMove();
TCellCoord Game(int32_t i);
int32_t GetTraceMode();
void SetProgress();
int32_t OfferDraw();
int32_t WhatIsLine(TCellCoord f, int32_t dir, int32_t colour);

int32_t ProbeTableField(int32_t x, int32_t y) {
  return GetTableField(TCellCoord{static_cast<int16_t>(x), static_cast<int16_t>(y)});
}
int32_t ProbeNextColour() { return NextColour(); }
int32_t ProbeMoveCount() { return nMove(); }
// The move as the word a host receives: x in the low half, y in the high half.
uint32_t ProbeGame(int32_t i) {
  const TCellCoord c = Game(i);
  return static_cast<uint16_t>(c.x) | static_cast<uint32_t>(static_cast<uint16_t>(c.y)) << 16;
}
int32_t ProbeTraceMode() { return GetTraceMode(); }
int32_t ProbeProgressAndDraw() {
  SetProgress();
  return OfferDraw();
}
int32_t ProbeWhatIsLine(int32_t x, int32_t y, int32_t dir, int32_t colour) {
  return WhatIsLine(TCellCoord{static_cast<int16_t>(x), static_cast<int16_t>(y)}, dir, colour);
}

// A host written without the struct passes and receives plain 32-bit words;
// looked up by name at run time, as such a host would.
int32_t ProbeTableFieldWord(uint32_t word) {
  using Fn = int32_t (*)(uint32_t);
  const auto fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "GetTableField"));
  return fn ? fn(word) : -1;
}
uint32_t ProbeGameWord(int32_t i) {
  using Fn = uint32_t (*)(int32_t);
  const auto fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "Game"));
  return fn ? fn(i) : 0xFFFFFFFFu;
}

}  // extern "C"
