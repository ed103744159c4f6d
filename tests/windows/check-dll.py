#!/usr/bin/env python3
"""Checks a built Windows plug-in DLL as Windows and hosts read it: the names it exports and its
version record. Prints both; exits 1 naming every difference from what hosts must find.

Usage: check-dll.py GLOSSOLARIA.DLL"""

import sys

import pefile

EXPORTS = {"VSTPluginMain", "main", "GetPluginFactory", "InitDll", "ExitDll"}
FILE_VERSION = (1, 0, 2, 0)
PRODUCT_VERSION = (0, 0, 0, 0)
STRINGS = {
    "CompanyName": "Harrowgate Labs",
    "FileDescription": "Glossolaria",
    "FileVersion": "1.0.2",
    "ProductName": "Glossolaria",
    "ProductVersion": "1.0.2",
}


def exports(pe):
    return {s.name.decode(): s.address for s in pe.DIRECTORY_ENTRY_EXPORT.symbols if s.name}


def fixed_versions(pe):
    info = pe.VS_FIXEDFILEINFO[0]
    def split(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return (split(info.FileVersionMS, info.FileVersionLS), split(info.ProductVersionMS, info.ProductVersionLS))


def version_strings(pe):
    found = {}
    for entry in pe.FileInfo[0]:
        for table in getattr(entry, "StringTable", []):
            for key, value in table.entries.items():
                found[key.decode()] = value.decode()
    return found


def main():
    pe = pefile.PE(sys.argv[1])
    machine = pefile.MACHINE_TYPE.get(pe.FILE_HEADER.Machine, hex(pe.FILE_HEADER.Machine))
    entries = exports(pe)
    names = sorted(entries)
    file_version, product_version = fixed_versions(pe)
    strings = version_strings(pe)
    print(f"{sys.argv[1]}: {machine}")
    print("exports:", ", ".join(names))
    print("file version:", ".".join(map(str, file_version)), " product version:", ".".join(map(str, product_version)))
    for key, value in strings.items():
        print(f"  {key}: {value}")

    problems = []
    if set(names) != EXPORTS or len(names) != len(EXPORTS):
        problems.append(f"exports {names}, expected exactly {sorted(EXPORTS)}")
    elif entries["main"] != entries["VSTPluginMain"]:
        problems.append("main is not the same function as VSTPluginMain")
    if file_version != FILE_VERSION:
        problems.append(f"file version {file_version}, expected {FILE_VERSION}")
    if product_version != PRODUCT_VERSION:
        problems.append(f"product version {product_version}, expected {PRODUCT_VERSION}")
    if strings != STRINGS:
        problems.append(f"version strings {strings}, expected {STRINGS}")
    for problem in problems:
        print("wrong:", problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
