#!/bin/sh
# Maps COM ports in the Wine prefix of a build tree as Windows has them: the
# device linked as \\.\COMn, and the port listed as present in the volatile
# key that Windows' serial drivers keep (it lasts while the prefix's
# wineserver runs: start the idle process first).
#   com-port.sh map BUILD_DIR N DEVICE
#   com-port.sh unmap BUILD_DIR N
#   com-port.sh clear BUILD_DIR        no port at all
set -eu
here=$(cd "$(dirname "$0")" && pwd)
command=$1
build=$2
shift 2
dosdevices="$build/wineprefix/dosdevices"
present_ports='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'

registry() {
  if ! "$here/wine-test.sh" exec "$build" reg "$@" >/dev/null 2>&1; then
    echo "com-port: reg $* failed" >&2
    exit 1
  fi
}

case $command in
map)
  ln -sfn "$2" "$dosdevices/com$1"  # Wine finds only lower-case names
  registry add "$present_ports" /v "\\Device\\Serial$1" /t REG_SZ /d "COM$1" /f
  ;;
unmap)
  rm -f "$dosdevices/com$1"
  registry delete "$present_ports" /v "\\Device\\Serial$1" /f
  ;;
clear)
  # Wine lists the host's serial devices when its server starts.
  rm -f "$dosdevices"/com*
  registry delete "$present_ports" /va /f
  ;;
*)
  echo "usage: $0 map|unmap|clear BUILD_DIR ..." >&2
  exit 2
  ;;
esac
