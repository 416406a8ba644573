// The line protocol with the game manager: commands on standard input, replies
// on standard output, and the hand-off of the game between the reader (the
// main thread) and the worker that thinks.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/event.h"

namespace tessel::pisqpipe {

// Protocol settings. The reader writes them ("info", "start") while the worker
// may read them at the start of a turn, hence atomics.
extern std::atomic<int32_t> BoardWidth;   // 0: no size set yet
extern std::atomic<int32_t> BoardHeight;
extern std::atomic<int32_t> TimeoutTurn;  // ms
extern std::atomic<int32_t> TimeoutMatch;
extern std::atomic<int32_t> TimeLeft;     // ms
extern std::atomic<int32_t> MaxMemory;
extern std::atomic<int32_t> GameType;
extern std::atomic<int32_t> RuleBit0;
extern std::atomic<int32_t> RuleBit1;
extern std::string InfoFolder;  // reader only; at most 255 characters

// What a turn reads of the settings, copied by the reader when it hands the
// turn over, so that an "info" arriving during the turn counts from the next
// one. The worker owns it while the turn runs.
struct TurnSettings {
  int32_t TimeoutTurn = 30000;  // ms
  int32_t TimeLeft = 1000000000;
  std::string Folder;  // InfoFolder: where the turn's diagnostic files go
};
extern TurnSettings TurnStart;

constexpr int kMaxBoardSize = 20;  // the engine's board; larger games are refused

// The line being handled (the "board" block reads its stone lines into it).
extern std::string InputLine;

// Set by every waiting command, cleared by a started turn; nothing reads it,
// so no search is ever cut short by a command.
extern std::atomic<int32_t> StopFlag;

// StartEvent: automatic reset, starts one turn. DoneEvent: manual reset,
// signalled whenever the worker is idle.
platform::Event& StartEvent();
platform::Event& DoneEvent();

// Every reply line of the engine, from either thread: its own text (code page
// 1250) cut to 255 characters, CR LF; standard output gets it as UTF-8.
void WriteReplyLine(std::string_view text);
// A line that carries text from the system (a path): UTF-8 already, written
// as it is, cut to 255 characters.
void WriteReplyLineUtf8(std::string_view text);
// printf-style ("%d", "%s"), cut to 255 bytes.
void WriteReplyFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where replies go: standard output unless a test installs its own sink.
// Returns the previous sink; nullptr restores standard output.
platform::ReplySink* SetReplySink(platform::ReplySink* sink);

// The one integer form of the protocol: blanks, optional sign, decimal digits
// or hexadecimal after "$", "x", "X", "0x" or "0X"; nothing may follow. False
// for a bad number, whose value is then what was read before the first bad
// character, without its sign.
bool ParseInteger(std::string_view text, int32_t& value);
// "a,b" split at the first comma; true when both are good and >= 0.
bool ParsePair(std::string_view text, int32_t& a, int32_t& b);
// ParsePair inside the announced board size.
bool ParseBoardCoords(std::string_view text, int32_t& x, int32_t& y);
// "x,y,who" of a "board" block; who = 0 when the line does not parse or lies
// outside the announced size.
void ParseBoardTriple(std::string_view text, int32_t& x, int32_t& y, int32_t& who);
// Case-insensitive prefix match (no word boundary needed); rest = what follows
// the word and its blanks, at most 255 characters.
bool MatchCommand(std::string_view word, std::string_view line, std::string& rest);

// Places the engine's stone (0-based) and writes the move line; a refused
// stone is answered by its ERROR line alone.
void ReplyPlayedMove(int x, int y);

// Hands the game to the worker for one turn, with a copy of the settings.
void StartThinking();
// Waits, without a time limit, until the worker is idle.
void WaitForWorker();
// The start of every command that touches the game: wait for the worker; the
// first such command without a size sets 20 x 20 and the data folder, without
// a reply of its own.
void PrepareCommand();

enum class Flow { kContinue, kEnd };
// Handles InputLine; the "board" block reads further lines from input.
Flow DispatchCommand(platform::LineSource& input);

// Reads and handles lines until "end" or the end of input, then waits for the
// worker and releases the player. Starts the worker on first use. Returns the
// process's exit code.
int RunProtocolLoop(platform::LineSource& input);

// The worker thread's body: wait for StartEvent, run the turn, signal DoneEvent.
// The turn cannot leave the worker busy: whatever it throws becomes one
// "ERROR " line and DoneEvent is signalled all the same.
[[noreturn]] void WorkerLoop();

// What the worker runs for a turn; empty restores the engine's turn. Tests put
// a double here. Set it while the worker is idle.
void SetTurn(std::function<void()> turn);

// Start-up step: settings to their defaults (tests call it between cases).
void InitProtocol();
// Stop step: releases InputLine.
void DoneProtocol();

}  // namespace tessel::pisqpipe
