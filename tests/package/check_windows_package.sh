#!/bin/sh
# Checks the Windows packages that scripts/package.sh --windows built, under
# Wine in a prefix of their own, made afresh for the check:
#  - the MSI installs with msiexec /i /qn: both programs and README.txt
#    under Program Files\Doze-Dodur, the Start-menu shortcuts to the window and
#    to its receiver health window (Tarnel_DozeDodur.exe --health), the
#    uninstall entry with the version and its command, PATH left alone;
#  - the installed dozedodur-check.exe tells its version and gives a
#    4800-baud verdict on the receiver simulator;
#  - an MSI with a higher version replaces it: one entry, the new version;
#  - msiexec /x removes it all: the prefix's files and uninstall entries are
#    as before the installation;
#  - the zip holds both programs and a README.txt, the same bytes as the
#    MSI's, README.txt with CRLF line ends that lists every exit code --help
#    lists, and the receiver health window's .cmd, which starts the window
#    program beside it with --health.
# Usage: check_windows_package.sh PACKAGE.msi PACKAGE.zip SIMULATOR IDLE_EXE
set -eu
here=$(cd "$(dirname "$0")" && pwd)
msi=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
zip=$2
simulator=$3
idle=$4
fail() { echo "windows package: FAILED: $*" >&2; exit 1; }
health_cmd="Doze-Dodur receiver health.cmd"
# shellcheck source=tests/package/simulator_verdict.sh
. "$here/simulator_verdict.sh"
for tool in msiinfo msiextract wixl /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/bootstrap.sh test installs it)"
done

property() { msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2	//p"; }
version=$(property "$msi" ProductVersion)
[ "$(basename "$msi")" = "doze-dodur_${version}_x64.msi" ] || fail "$(basename "$msi") holds version $version"
[ "$(basename "$zip")" = "doze-dodur_${version}_x64.zip" ] || fail "$(basename "$zip") is not named for version $version"
[ "$(property "$msi" ALLUSERS)" = 1 ] || fail "the MSI does not install per machine"

work=$(mktemp -d "${TMPDIR:-/tmp}/doze-dodur-windows.XXXXXX")
wine_test="$here/../win32/wine-test.sh"
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -z "${simulator_pid:-}" ] || kill "$simulator_pid" 2>/dev/null || true
  "$wine_test" down "$work" 2>/dev/null || true
  WINEPREFIX="$work/wineprefix" wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the zip: both programs as in the MSI, README.txt and the receiver health window's .cmd"
msiextract -C "$work/msi" "$msi" >/dev/null
/usr/bin/python3 - "$zip" "$work/msi" "$work/unzipped" "$health_cmd" <<'PY' || fail "the zip"
import os, sys, zipfile
archive, extracted, unzipped, health_cmd = sys.argv[1:]
from_msi = {name: os.path.join(root, name) for root, _, names in os.walk(extracted) for name in names}
with zipfile.ZipFile(archive) as z:
    names = sorted(z.namelist())
    assert names == [health_cmd, "README.txt", "Tarnel_DozeDodur.exe", "dozedodur-check.exe"], f"the zip holds {names}"
    for exe in ("Tarnel_DozeDodur.exe", "dozedodur-check.exe", "README.txt"):
        assert exe in from_msi, f"the MSI holds no {exe}: {sorted(from_msi)}"
        assert z.read(exe) == open(from_msi[exe], "rb").read(), f"{exe} differs between the zip and the MSI"
    for text in ("README.txt", health_cmd):
        lines = z.read(text)
        assert lines.count(b"\n") == lines.count(b"\r\n") > 0, f"{text} has line ends other than CRLF"
    z.extractall(unzipped)
PY
readme="$work/unzipped/README.txt"
# The window program found beside the .cmd wherever the zip was unpacked,
# the .cmd's console closed at once.
tr -d '\r' <"$work/unzipped/$health_cmd" |
  grep -qxF 'start "Doze-Dodur receiver health" "%~dp0Tarnel_DozeDodur.exe" --health' ||
  fail "$health_cmd does not start the window program beside it with --health: $(cat "$work/unzipped/$health_cmd")"
for words in Tarnel_DozeDodur.exe dozedodur-check.exe "Device Manager" "Ports (COM & LPT)" "cd /d" \
  "Doze-Dodur receiver health" "$health_cmd" "Press Enter" "--health"; do
  grep -qF -e "$words" "$readme" || fail "README.txt does not say \"$words\""
done

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
wine_exec() { "$wine_test" exec "$work" "$@"; }
prefix="$work/wineprefix"
folder="$prefix/drive_c/Program Files/Doze-Dodur"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# What the prefix holds: its files, its installed programs' entries and what
# Windows Installer keeps of each product. The installer's own folder and
# lists, made at its first use, stay when empty, as on any Windows.
snapshot() {
  (cd "$prefix/drive_c" && find . ! -path './windows/temp*' ! -path './users/*/Temp*' ! \( -path ./windows/Installer -empty \) | sort)
  wine_exec reg query "$uninstall" /s | tr -d '\r'
  wine_exec reg query 'HKLM\Software\Classes\Installer' /s | tr -d '\r' | grep REG_ || true
}
# The uninstall entries named Doze-Dodur, each as "key version", and said
# when one lacks the command that uninstalls it.
entries() {
  wine_exec reg query "$uninstall" /s | tr -d '\r' | awk '
    function done() { if (name == "Doze-Dodur") print key, shown (removal ? "" : " without an uninstall command") }
    /^HKEY/ { done(); key = $0; name = ""; shown = ""; removal = 0 }
    $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
    $1 == "DisplayVersion" { shown = $3 }
    $1 == "UninstallString" { removal = 1 }
    END { done() }'
}
system_path() { wine_exec reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH | tr -d '\r'; }

echo "== a Wine prefix of the check's own"
"$wine_test" up "$work" "$idle"
before=$(snapshot)
path_before=$(system_path)

echo "== msiexec /i: the programs, the shortcuts, the uninstall entry"
wine_exec msiexec /i "$(winpath "$msi")" /qn || fail "msiexec /i ended with code $?"
for exe in Tarnel_DozeDodur.exe dozedodur-check.exe; do
  [ -f "$folder/$exe" ] || fail "$exe is not in Program Files\\Doze-Dodur"
  cmp -s "$folder/$exe" "$(find "$work/msi" -name "$exe")" || fail "the installed $exe is not the MSI's"
done
cmp -s "$folder/README.txt" "$(find "$work/msi" -name README.txt)" || fail "the installed README.txt is not the MSI's"
[ "$(cd "$folder" && ls | sort | tr '\n' ' ')" = "README.txt Tarnel_DozeDodur.exe dozedodur-check.exe " ] ||
  fail "Program Files\\Doze-Dodur holds: $(ls "$folder")"
# Windows puts a per-machine installation's shortcuts in the Start menu of
# all users; Wine's msiexec in the installing user's.
start_menu=
for menu in "ProgramData/Microsoft/Windows/Start Menu" "users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu"; do
  [ ! -f "$prefix/drive_c/$menu/Programs/Doze-Dodur.lnk" ] || start_menu="$prefix/drive_c/$menu/Programs"
done
[ -n "$start_menu" ] || fail "no Start-menu shortcut: $(find "$prefix/drive_c" -name '*.lnk')"
shortcut="$start_menu/Doze-Dodur.lnk"
health_shortcut="$start_menu/Doze-Dodur receiver health.lnk"
# Its target, working folder and arguments (none: no line).
expect_shortcut() {  # file, expected
  [ -f "$1" ] || fail "no Start-menu shortcut $(basename "$1"): $(ls "$start_menu")"
  target=$(/usr/bin/python3 "$here/shortcut_target.py" "$1") || fail "$(basename "$1") cannot be read"
  [ "$target" = "$2" ] || fail "$(basename "$1") starts: $target"
}
expect_shortcut "$shortcut" 'C:\Program Files\Doze-Dodur\Tarnel_DozeDodur.exe
C:\Program Files\Doze-Dodur\'
expect_shortcut "$health_shortcut" 'C:\Program Files\Doze-Dodur\Tarnel_DozeDodur.exe
C:\Program Files\Doze-Dodur\
--health'
installed=$(entries)
[ "$(echo "$installed" | wc -l)" -eq 1 ] && [ "${installed##* }" = "$version" ] ||
  fail "the uninstall entries of Doze-Dodur: ${installed:-none}"
[ "$(system_path)" = "$path_before" ] || fail "the installation changed PATH: $(system_path)"

echo "== the installed dozedodur-check.exe: its version and a 4800-baud verdict"
check='C:\Program Files\Doze-Dodur\dozedodur-check.exe'
said=$(wine_exec "$check" --version | tr -d '\r') || fail "dozedodur-check.exe --version ended with code $?"
[ "$said" = "dozedodur-check $version" ] || fail "dozedodur-check.exe --version says \"$said\", the MSI $version"
wine_exec "$check" --help | tr -d '\r' | sed -n 's/^  \([0-9][0-9]*\)  .*/\1/p' >"$work/help-codes"
sed -n 's/^  \([0-9][0-9]*\)  .*/\1/p' "$readme" >"$work/readme-codes"
[ -s "$work/help-codes" ] && cmp -s "$work/help-codes" "$work/readme-codes" ||
  fail "README.txt lists exit codes $(tr '\n' ' ' <"$work/readme-codes"), --help $(tr '\n' ' ' <"$work/help-codes")"
start_simulator "$simulator" "$work"
"$here/../win32/com-port.sh" map "$work" 1 "$device"
expect_verdict "$work" "the installed dozedodur-check.exe" 4800 "$wine_test" exec "$work" "$check" --port COM1 --timeout 60
"$here/../win32/com-port.sh" unmap "$work" 1

echo "== the zip's .cmd starts the program beside it, wherever the zip was unpacked"
# The window needs a display, which this check has not: the console check
# stands in under the window program's name, so that the run shows that
# the .cmd finds the program beside it.
cp "$work/unzipped/dozedodur-check.exe" "$work/unzipped/Tarnel_DozeDodur.exe"
wine_exec cmd /c "$(winpath "$work/unzipped/$health_cmd")" || fail "$health_cmd ended with code $?"

echo "== a higher version replaces it"
newer="${version%%.*}"
newer="$((newer + 1)).0"
# The same source, programs and README.txt as version $newer: wixl finds the files
# beside the source.
mkdir "$work/newer"
cp "$here/../../packaging/windows/doze-dodur.wxs" "$here/../../app/assets/icon.ico" "$folder"/*.exe "$folder/README.txt" "$work/newer/"
(cd "$work/newer" && wixl --arch x64 -D Version="$newer" -o "$work/newer.msi" doze-dodur.wxs) || fail "wixl made no MSI of version $newer"
[ "$(property "$work/newer.msi" UpgradeCode)" = "$(property "$msi" UpgradeCode)" ] || fail "the upgrade code changed"
wine_exec msiexec /i "$(winpath "$work/newer.msi")" /qn || fail "msiexec /i of version $newer ended with code $?"
installed=$(entries)
[ "$(echo "$installed" | wc -l)" -eq 1 ] && [ "${installed##* }" = "$newer" ] ||
  fail "after the upgrade, the uninstall entries of Doze-Dodur: ${installed:-none}"
[ -f "$folder/Tarnel_DozeDodur.exe" ] && [ -f "$shortcut" ] && [ -f "$health_shortcut" ] ||
  fail "the upgrade removed the programs or a shortcut"

echo "== msiexec /x leaves nothing behind"
wine_exec msiexec /x "$(winpath "$work/newer.msi")" /qn || fail "msiexec /x ended with code $?"
[ ! -e "$folder" ] || fail "Program Files\\Doze-Dodur is left: $(ls -A "$folder")"
[ ! -e "$shortcut" ] && [ ! -e "$health_shortcut" ] || fail "a shortcut is left"
[ -z "$(entries)" ] || fail "the uninstall entry is left: $(entries)"
after=$(snapshot)
[ "$before" = "$after" ] || fail "the prefix differs from before the installation:
$(printf '%s\n' "$before" >"$work/before"; printf '%s\n' "$after" >"$work/after"; diff "$work/before" "$work/after")"
echo "windows package: $(basename "$msi") and $(basename "$zip") pass"
