#!/usr/bin/env python3
"""Checks that no instruction of a Windows DLL moves a 32-byte AVX value to or from the stack with an
aligned move. Windows keeps stacks 16-byte aligned at most (32-bit callers only 4), and GCC does not
realign a 64-bit function's frame for AVX spills: such a move would fault, or under emulation read
the wrong bytes, depending on the thread. Prints each offending instruction; exits 1 if any.

Usage: check-vector-stack.py OBJDUMP GLOSSOLARIA.DLL"""

import re
import subprocess
import sys

ALIGNED_YMM_STACK = re.compile(
    r"\bv?mov(aps|apd|dqa|dqa32|dqa64|ntps|ntpd|ntdq)\s+"
    r"(%ymm\d+,\s*[-\w]*\(%[re][sb]p[^)]*\)|[-\w]*\(%[re][sb]p[^)]*\),\s*%ymm\d+)")


def main():
    objdump, dll = sys.argv[1], sys.argv[2]
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", dll], check=True, capture_output=True, text=True).stdout
    found = [line.strip() for line in listing.splitlines() if ALIGNED_YMM_STACK.search(line)]
    instructions = sum(1 for line in listing.splitlines() if re.match(r"\s*[0-9a-f]+:\t", line))
    print(f"{dll}: {instructions} instructions, {len(found)} aligned 32-byte moves on the stack")
    for line in found[:20]:
        print("  " + line, file=sys.stderr)
    return 1 if found or instructions == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
