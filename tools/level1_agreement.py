#!/usr/bin/env python3
"""How often the engine's level-1 move equals a strong engine's move.

usage: level1_agreement.py ENGINE POSITIONS [--tables DIR] [--jobs N] [--out FILE]

POSITIONS is a file of labelled positions (the format of data/labelled/, as
the table fitter's --held-out writes them). Every position goes to a fresh
engine process: START 20, a turn time that picks level 1, the stones as a BOARD
block; the answer is compared with the strong engine's move. --tables DIR
runs a copy of ENGINE beside those pattern tables instead of its own. The
engines run in a temporary folder, where their diagnostic files go.
Prints the agreement over all positions and by kind (open games, proved
wins, proved losses); --out keeps one line per position: its line and the
engine's move.
"""
import argparse, os, shutil, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

LEVEL1 = ['INFO timeout_turn 58000', 'INFO time_left 100000000']  # turn of 58 s: level 1


def cell_name(x, y):
    return chr(65 + x) + str(y + 1)


def parse(line):
    moves, best, ev = [part.strip() for part in line.split('|')]
    cells = [(ord(m[0]) - 65, int(m[1:]) - 1) for m in moves.split()]
    return cells, best, ev


def engine_move(engine, cells, folder):
    n = len(cells)
    cmds = ['START 20'] + LEVEL1 + ['BOARD']
    # 1 marks the side to move's stones, 2 the opponent's.
    cmds += ['%d,%d,%d' % (x, y, 1 if i % 2 == n % 2 else 2) for i, (x, y) in enumerate(cells)]
    cmds += ['DONE', 'END']
    out = subprocess.run([engine], input='\r\n'.join(cmds) + '\r\n', capture_output=True, encoding='latin-1',
                         timeout=600, cwd=folder).stdout
    for line in out.splitlines():
        parts = line.strip().split(',')
        if len(parts) == 2 and all(p.isdigit() for p in parts):
            return cell_name(int(parts[0]), int(parts[1]))
    return None


def kind(ev):
    if 'M' not in ev:
        return 'open games'
    return 'proved losses' if ev.startswith('-') else 'proved wins'


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('engine', metavar='ENGINE', help='a built pbrain-tessel')
    ap.add_argument('positions', metavar='POSITIONS', help='labelled positions, the format of data/labelled/')
    ap.add_argument('--tables', metavar='DIR', help='pattern tables to run a copy of ENGINE beside')
    ap.add_argument('--jobs', type=int, default=4, metavar='N', help='engines at once (default 4)')
    ap.add_argument('--out', metavar='FILE', help="one line a position: its line and the engine's move")
    a = ap.parse_args()
    engine = os.path.abspath(a.engine)
    # The engines run in a folder of their own: diagnostic files they may
    # write (vct_error.txt, hiba.txt) stay out of the caller's folder.
    scratch = tempfile.mkdtemp(prefix='level1-')
    if a.tables:
        shutil.copy(engine, scratch)
        shutil.copytree(a.tables, os.path.join(scratch, 'TesselData'))
        engine = os.path.join(scratch, os.path.basename(engine))
    lines = [l.strip() for l in open(a.positions) if l.strip() and not l.startswith('#')]
    try:
        with ThreadPoolExecutor(a.jobs) as ex:
            answers = list(ex.map(lambda l: engine_move(engine, parse(l)[0], scratch), lines))
    finally:
        shutil.rmtree(scratch)
    tally = {}
    for line, move in zip(lines, answers):
        _, best, ev = parse(line)
        for k in ('all', kind(ev)):
            hit, n = tally.get(k, (0, 0))
            tally[k] = (hit + (move == best), n + 1)
    for k in ('all', 'open games', 'proved wins', 'proved losses'):
        if k in tally:
            hit, n = tally[k]
            print('%-14s %5d positions  level-1 move = strong move: %5.1f%%' % (k, n, 100.0 * hit / n))
    missing = answers.count(None)
    if missing:
        print('%d positions got no move' % missing)
    if a.out:
        with open(a.out, 'w') as f:
            for line, move in zip(lines, answers):
                f.write('%s | %s\n' % (line, move))
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
