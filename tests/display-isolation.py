#!/usr/bin/env python3
"""Every registered test either runs on a virtual display of its own or is given one that
cannot exist, so that none falls back to :0 and meets a parallel test's server."""
import json
import subprocess
import sys

build_dir = sys.argv[1]
listing = json.loads(subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                                    check=True, capture_output=True, text=True).stdout)

def display_of(test):
    for prop in test.get("properties", []):
        if prop["name"] == "ENVIRONMENT":
            for entry in prop["value"]:
                if entry.startswith("DISPLAY="):
                    return entry[len("DISPLAY="):]
    return None

unsafe = []
for test in listing["tests"]:
    command = test.get("command") or [""]
    own_server = command[0].endswith("with-virtual-display.sh")
    if not own_server and display_of(test) != ":65535":
        unsafe.append(test["name"])

if len(listing["tests"]) < 10:
    sys.exit(f"only {len(listing['tests'])} tests listed: is {build_dir} built?")
if unsafe:
    sys.exit("tests that may open display :0: " + ", ".join(unsafe))
print(f"{len(listing['tests'])} tests: each on its own display or none")
