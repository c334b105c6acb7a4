#!/usr/bin/env python3
"""Whether Windows programs start on Windows 7 SP1, read from their import
tables: Windows refuses to start a program that imports a DLL or a function
the system lacks, or that asks for a newer subsystem.

Usage: windows7_imports.py OBJDUMP PROGRAM.exe...

Each program may import only from the DLLs that Windows 7 SP1 has (a DLL not
known here fails until someone has checked it), none of the functions known
to have come later, and its subsystem version may be 6.1 at most. Prints
each finding, one a line, and exits 1 if there is any.
"""
import re
import subprocess
import sys

# System DLLs of Windows 7 SP1 that a program of ours may import from.
WINDOWS7_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dbghelp.dll", "dwmapi.dll",
    "gdi32.dll", "gdiplus.dll", "imm32.dll", "iphlpapi.dll", "kernel32.dll", "msvcrt.dll", "netapi32.dll",
    "ntdll.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "secur32.dll", "setupapi.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll", "windowscodecs.dll",
    "winmm.dll", "winspool.drv", "ws2_32.dll", "wsock32.dll",
}

# Functions of those DLLs that came with Windows 8 or later (or only with an
# optional update of Windows 7): the DPI, pointer, package and newer
# synchronisation and time calls that a build or its runtime may pick up.
NEWER_FUNCTIONS = {
    "user32.dll": {
        "AdjustWindowRectExForDpi", "AreDpiAwarenessContextsEqual", "EnableMouseInPointer",
        "EnableNonClientDpiScaling", "GetAwarenessFromDpiAwarenessContext", "GetCurrentInputMessageSource",
        "GetDialogControlDpiChangeBehavior", "GetDialogDpiChangeBehavior", "GetDisplayAutoRotationPreferences",
        "GetDpiForSystem", "GetDpiForWindow", "GetDpiFromDpiAwarenessContext", "GetPointerFrameInfo",
        "GetPointerInfo", "GetPointerType", "GetSystemDpiForProcess", "GetSystemMetricsForDpi",
        "GetThreadDpiAwarenessContext", "GetThreadDpiHostingBehavior", "GetWindowDpiAwarenessContext",
        "GetWindowDpiHostingBehavior", "InheritWindowMonitor", "InitializeTouchInjection", "InjectTouchInput",
        "IsImmersiveProcess", "IsValidDpiAwarenessContext", "IsWindowArranged",
        "LogicalToPhysicalPointForPerMonitorDPI", "PhysicalToLogicalPointForPerMonitorDPI",
        "RegisterPointerInputTarget", "SetDialogControlDpiChangeBehavior", "SetDialogDpiChangeBehavior",
        "SetDisplayAutoRotationPreferences", "SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext",
        "SetThreadDpiHostingBehavior", "SkipPointerFrameMessages", "SystemParametersInfoForDpi",
    },
    "kernel32.dll": {
        "AddDllDirectory", "CopyFile2", "CreateFile2", "CreateFileMappingFromApp", "CreatePseudoConsole",
        "ClosePseudoConsole", "DeleteSynchronizationBarrier", "DiscardVirtualMemory", "EnterSynchronizationBarrier",
        "GetAppContainerNamedObjectPath", "GetCurrentPackageFamilyName", "GetCurrentPackageFullName",
        "GetCurrentPackageId", "GetCurrentPackagePath", "GetCurrentThreadStackLimits", "GetFirmwareType",
        "GetOverlappedResultEx", "GetPackageFamilyName", "GetPackageFullName", "GetProcessInformation",
        "GetProcessMitigationPolicy", "GetSystemCpuSetInformation", "GetSystemTimePreciseAsFileTime",
        "GetThreadDescription", "GetThreadInformation", "InitializeSynchronizationBarrier", "MapViewOfFile3",
        "MapViewOfFileFromApp", "OfferVirtualMemory", "PrefetchVirtualMemory", "QueryInterruptTime",
        "QueryInterruptTimePrecise", "QueryUnbiasedInterruptTimePrecise", "ReclaimVirtualMemory",
        "RemoveDllDirectory", "ResizePseudoConsole", "SetDefaultDllDirectories", "SetProcessInformation",
        "SetProcessMitigationPolicy", "SetThreadDescription", "SetThreadInformation", "SetThreadSelectedCpuSets",
        "VirtualAlloc2", "VirtualAllocFromApp", "WaitOnAddress", "WakeByAddressAll", "WakeByAddressSingle",
    },
    "advapi32.dll": {"EventSetInformation"},
    "ole32.dll": {"CoDecrementMTAUsage", "CoIncrementMTAUsage"},
    "uxtheme.dll": {"GetThemeSysSizeForDpi", "OpenThemeDataForDpi"},
    "gdi32.dll": {"GetFontFileData", "GetFontFileInfo"},
}

HIGHEST_SUBSYSTEM = (6, 1)


def read_program(objdump, program):
    """The program's subsystem version and its imports: (dll, None) for each
    DLL, then (dll, function) for each function imported from it."""
    text = subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout
    versions = dict(re.findall(r"^(M(?:aj|in)orSubsystemVersion)\s+(\d+)$", text, re.M))
    subsystem = (int(versions["MajorSubsystemVersion"]), int(versions["MinorSubsystemVersion"]))
    table = re.search(r"^The Import Tables.*?(?=^The |^PE File|\Z)", text, re.M | re.S)
    imports = []
    dll = None
    for line in table.group(0).splitlines() if table else []:
        named = re.match(r"\s*DLL Name: (\S+)$", line)
        member = re.match(r"\t[0-9a-f]+\t\s*\d+\s+(\S+)$", line)
        if named:
            dll = named.group(1).lower()
            imports.append((dll, None))
        elif member and dll:
            imports.append((dll, member.group(1)))
    return subsystem, imports


def findings(objdump, program):
    subsystem, imports = read_program(objdump, program)
    found = []
    if subsystem > HIGHEST_SUBSYSTEM:
        found.append(f"{program}: subsystem version {subsystem[0]}.{subsystem[1]}, newer than Windows 7's 6.1")
    if not imports:
        found.append(f"{program}: no import table read")
    for dll, function in imports:
        if function is None:
            if dll not in WINDOWS7_DLLS:
                found.append(f"{program}: imports {dll}, which Windows 7 SP1 lacks or which is not known here")
        elif function in NEWER_FUNCTIONS.get(dll, ()):
            found.append(f"{program}: imports {function} from {dll}, which Windows 7 SP1 lacks")
    return found


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    objdump, programs = sys.argv[1], sys.argv[2:]
    found = [line for program in programs for line in findings(objdump, program)]
    for line in found:
        print(line)
    if not found:
        print(f"{len(programs)} program(s): every import is on Windows 7 SP1")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
