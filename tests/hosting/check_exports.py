#!/usr/bin/env python3
"""Fails unless a shared object's dynamic symbol table defines exactly the named symbols."""
import subprocess
import sys


def defined_dynamic_symbols(binary):
    listing = subprocess.run(["nm", "--dynamic", "--defined-only", "--format=posix", binary],
                             check=True, capture_output=True, text=True).stdout
    return {line.split()[0] for line in listing.splitlines() if line.strip()}


def main():
    binary, expected = sys.argv[1], set(sys.argv[2:])
    exported = defined_dynamic_symbols(binary)
    extra, missing = sorted(exported - expected), sorted(expected - exported)
    for symbol in extra:
        print(f"exported but not an entry point: {symbol}")
    for symbol in missing:
        print(f"entry point not exported: {symbol}")
    print(f"{binary}: {len(exported)} exported, {len(extra)} extra, {len(missing)} missing")
    return 1 if extra or missing else 0


if __name__ == "__main__":
    sys.exit(main())
