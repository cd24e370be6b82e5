#!/usr/bin/env python3
"""Checks that Windows programs and DLLs import nothing Windows 7 lacks.

    check_imports.py FILE...

Reads each file's import table (PE32 or PE32+) and fails, naming what it
found, when a file imports from a DLL that is not one of Windows 7's own, or
imports one of the functions that came later: the display-scaling (DPI)
functions of Windows 8.1 and 10, which the program looks up by name at run
time instead, and a few of Windows 8's that toolchains are known to reach
for. A missing file fails too: the check must not pass on what it did not
read. Exit status 0 when every file is clean.
"""
import struct
import sys

# DLLs Windows 7 has that a program of this kind may use (lower case).
WINDOWS_7_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dwmapi.dll",
    "gdi32.dll", "gdiplus.dll", "imm32.dll", "kernel32.dll", "msimg32.dll", "msvcrt.dll",
    "ntdll.dll", "ole32.dll", "oleacc.dll", "oleaut32.dll", "propsys.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "uxtheme.dll", "version.dll", "windowscodecs.dll",
    "winhttp.dll", "wininet.dll", "winmm.dll", "ws2_32.dll",
}

# Functions of those DLLs that Windows 7 lacks.
LATER_FUNCTIONS = {
    # user32, Windows 10 (1607 and later)
    "GetDpiForWindow", "GetDpiForSystem", "GetSystemMetricsForDpi", "SystemParametersInfoForDpi",
    "AdjustWindowRectExForDpi", "EnableNonClientDpiScaling", "SetThreadDpiAwarenessContext",
    "GetThreadDpiAwarenessContext", "GetWindowDpiAwarenessContext", "GetAwarenessFromDpiAwarenessContext",
    "GetDpiFromDpiAwarenessContext", "AreDpiAwarenessContextsEqual", "IsValidDpiAwarenessContext",
    "SetProcessDpiAwarenessContext", "GetSystemDpiForProcess", "GetDpiForShellUIComponent",
    "SetThreadDpiHostingBehavior", "GetThreadDpiHostingBehavior", "GetWindowDpiHostingBehavior",
    "SetDialogDpiChangeBehavior", "GetDialogDpiChangeBehavior", "SetDialogControlDpiChangeBehavior",
    "GetDialogControlDpiChangeBehavior", "LogicalToPhysicalPointForPerMonitorDPI",
    "PhysicalToLogicalPointForPerMonitorDPI", "InheritWindowMonitor",
    # uxtheme, Windows 10
    "OpenThemeDataForDpi",
    # shcore (Windows 8.1), were it linked under another name
    "GetDpiForMonitor", "SetProcessDpiAwareness", "GetProcessDpiAwareness", "GetScaleFactorForMonitor",
    # kernel32, Windows 8
    "GetSystemTimePreciseAsFileTime", "CreateFile2", "WaitOnAddress", "WakeByAddressSingle",
    "WakeByAddressAll", "GetCurrentThreadStackLimits", "SetThreadInformation", "GetThreadInformation",
    "PrefetchVirtualMemory", "CopyFile2", "SetThreadDescription", "GetThreadDescription",
}


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        nt = struct.unpack_from("<I", data, 0x3C)[0]
        if data[nt:nt + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        sections = struct.unpack_from("<H", data, nt + 6)[0]
        optional_size = struct.unpack_from("<H", data, nt + 20)[0]
        optional = nt + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic == 0x10B:
            self.pe32_plus, directories = False, optional + 96
        elif magic == 0x20B:
            self.pe32_plus, directories = True, optional + 112
        else:
            raise ValueError(f"unknown optional header magic {magic:#x}")
        self.imports_rva = struct.unpack_from("<I", data, directories + 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            header = table + 40 * i
            size, address, raw_size, raw_at = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((address, max(size, raw_size), raw_at, raw_size))

    def offset(self, rva):
        for address, size, raw_at, raw_size in self.sections:
            if address <= rva < address + size and rva - address < raw_size:
                return raw_at + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def text(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self):
        """{dll name: [function names or "#ordinal"]}"""
        found = {}
        if not self.imports_rva:
            return found
        descriptor = self.offset(self.imports_rva)
        width, flag = (8, 1 << 63) if self.pe32_plus else (4, 1 << 31)
        while True:
            lookup, _, _, name, first = struct.unpack_from("<IIIII", self.data, descriptor)
            if not name and not first:
                return found
            functions = found.setdefault(self.text(name), [])
            thunk = self.offset(lookup or first)
            while True:
                entry = int.from_bytes(self.data[thunk:thunk + width], "little")
                if not entry:
                    break
                functions.append(f"#{entry & 0xFFFF}" if entry & flag else self.text((entry & 0x7FFFFFFF) + 2))
                thunk += width
            descriptor += 20


def problems(path):
    try:
        with open(path, "rb") as f:
            image = Image(f.read())
    except OSError as error:
        return [f"cannot read it ({error.strerror}): build it first"]
    except (ValueError, struct.error) as error:
        return [f"not a PE image it can read: {error}"]
    found = []
    for dll, functions in sorted(image.imports().items()):
        if dll.lower() not in WINDOWS_7_DLLS:
            found.append(f"imports from {dll}, which is not one of Windows 7's DLLs")
        for function in functions:
            if function in LATER_FUNCTIONS:
                found.append(f"imports {dll}!{function}, which Windows 7 lacks")
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    failed = False
    for path in sys.argv[1:]:
        found = problems(path)
        for problem in found:
            print(f"{path}: {problem}")
        if not found:
            print(f"{path}: imports nothing Windows 7 lacks")
        failed = failed or bool(found)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
