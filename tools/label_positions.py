#!/usr/bin/env python3
"""Labels the positions of played games with a reference engine's move and evaluation.

usage: label_positions.py REFERENCE_ENGINE OUT NODES WORKERS games.sgf...

Every position of every game from its third stone on (the final position of a
game excluded), each only once however often the games transpose into it,
goes to a fresh reference-engine process limited to NODES nodes; WORKERS run
at once. OUT gets one line a position, in the order the games give them:

    MOVES | BEST | EVAL

MOVES are the stones in play order, black first, as cell names (column
letter A..T for x = 0..19, row number y + 1); BEST is the reference engine's
move; EVAL its evaluation for the side to move as it reports it: an integer,
or +M<n> / -M<n> for a win / loss it proved in n plies. The reference
engine must answer the line protocol with the node limit INFO max_node and
report its evaluation in a MESSAGE line as "Eval <value>".

A position the engine answers without an evaluation (it makes a five at
once) or not at all within a minute is left out, and counted on standard
error.
"""
import os
import re
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

ANSWER_SECONDS = 60
# The engine's own turn limit, should NODES take it that long.
TURN_MS = ANSWER_SECONDS * 1000 // 2
EVAL = re.compile(r'\bEval ([-+]?M?\d+)')
MOVE = re.compile(r'^(\d+),(\d+)$')
SGF_MOVE = re.compile(r';\s*[BW]\[([a-t])([a-t])\]')


def cell_name(x, y):
    return chr(65 + x) + str(y + 1)


def games_of(text):
    """The games of an SGF file: each a list of (x, y) in play order."""
    games = []
    # Split at each game's start rather than match its end: a comment may hold a ')'.
    for tree in re.split(r'\(\s*;', text)[1:]:
        moves = [(ord(a) - 97, ord(b) - 97) for a, b in SGF_MOVE.findall(';' + tree)]
        if moves:
            games.append(moves)
    return games


def positions_of(paths):
    seen = set()
    positions = []
    for path in paths:
        with open(path, encoding='latin-1') as f:
            text = f.read()
        for game in games_of(text):
            for n in range(3, len(game)):
                stones = game[:n]
                key = (frozenset(stones[0::2]), frozenset(stones[1::2]))
                if key not in seen:
                    seen.add(key)
                    positions.append(stones)
    return positions


def label(engine, nodes, stones):
    n = len(stones)
    commands = ['START 20', 'INFO max_memory 33554432', 'INFO max_node %d' % nodes,
                'INFO timeout_turn %d' % TURN_MS, 'BOARD']
    # 1 marks the side to move's stones, 2 the opponent's.
    commands += ['%d,%d,%d' % (x, y, 1 if i % 2 == n % 2 else 2) for i, (x, y) in enumerate(stones)]
    commands += ['DONE']
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, encoding='latin-1', bufsize=1)
    evaluation = best = None
    # A hung engine must not hold a worker for ever.
    watchdog = threading.Timer(ANSWER_SECONDS, proc.kill)
    watchdog.start()
    try:
        # END only after the answer: an engine may take a command that arrives
        # while it thinks as an order to stop.
        proc.stdin.write('\r\n'.join(commands) + '\r\n')
        proc.stdin.flush()
        for line in proc.stdout:
            line = line.strip()
            found = EVAL.search(line)
            if found:
                evaluation = found.group(1)
            found = MOVE.match(line)
            if found:
                best = (int(found.group(1)), int(found.group(2)))
                break
        proc.stdin.write('END\r\n')
        proc.stdin.close()
        proc.wait(timeout=2)
    except (OSError, subprocess.TimeoutExpired):
        pass
    finally:
        watchdog.cancel()
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    if best is None or evaluation is None:
        return None
    return '%s | %s | %s' % (' '.join(cell_name(x, y) for x, y in stones), cell_name(*best), evaluation)


def main():
    if any(arg in ('-h', '--help') for arg in sys.argv[1:]):
        print(__doc__.strip())
        return 0
    if len(sys.argv) < 6:
        sys.exit(__doc__.split('\n\n')[1])
    engine, out_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    nodes, workers = int(sys.argv[3]), int(sys.argv[4])
    positions = positions_of(sys.argv[5:])
    print('%d positions' % len(positions), file=sys.stderr)
    missed = 0
    with open(out_path, 'w', encoding='ascii', newline='\n') as out:
        out.write('# MOVES | BEST | EVAL: %s at %d nodes a position, from %s\n' %
                  (os.path.basename(engine), nodes, ' '.join(os.path.basename(p) for p in sys.argv[5:])))
        with ThreadPoolExecutor(workers) as pool:
            for line in pool.map(lambda stones: label(engine, nodes, stones), positions):
                if line is None:
                    missed += 1
                else:
                    out.write(line + '\n')
                    out.flush()
    if missed:
        print('%d positions left out: no evaluation or no answer' % missed, file=sys.stderr)
    return 1 if missed == len(positions) and positions else 0


if __name__ == '__main__':
    sys.exit(main())
