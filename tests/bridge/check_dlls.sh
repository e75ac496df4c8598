#!/usr/bin/env bash
# Checks the two bridge DLLs as the loader and the saver host meet them: only system DLLs
# imported, exactly the expected undecorated exports, and a version resource each.
# Usage: check_dlls.sh OBJDUMP relic32.dll relic16.dll
set -uo pipefail
objdump=$1 relic32=$2 relic16=$3
status=0

system_dlls='^(kernel32|user32|gdi32|msvcrt|wow32)\.dll$'

check() {
  local dll=$1; shift
  local expected actual imports
  imports=$("$objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  for name in $imports; do
    if ! [[ $name =~ $system_dlls ]]; then
      echo "$(basename "$dll"): imports $name, which is not a system DLL"
      status=1
    fi
  done
  expected=$(printf '%s\n' "$@" | sort)
  actual=$("$objdump" -p "$dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' | sort)
  if [ "$expected" != "$actual" ]; then
    echo "$(basename "$dll"): exports differ"
    diff <(echo "$expected") <(echo "$actual")
    status=1
  fi
  if ! strings -el "$dll" | grep -q VS_VERSION_INFO; then
    echo "$(basename "$dll"): no version resource"
    status=1
  fi
}

check "$relic32" ButtonPushed3216 GetCtrlVisibility3216 SetDMPalette3216 SetModuleCtrlValues3216 \
  ModuleMessage3216 UnloadDMModule3216 LoadDMModule3216 LoadAndUnload3216 thunk_ThunkData32
check "$relic16" BUTTONPUSHED16 GETCTRLVISIBILITY16 SETDMPALETTE16 SETMODULECTRLVALUES16 \
  MODULEMESSAGE16 UNLOADDMMODULE16 LOADDMMODULE16 LOADANDUNLOAD16 THUNK_THUNKDATA16 \
  GlobalLock16 GlobalUnlock16
[ "$status" = 0 ] && echo "bridge DLLs: imports, exports and version resources as expected"
exit "$status"
