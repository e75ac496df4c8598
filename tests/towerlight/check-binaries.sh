#!/usr/bin/env bash
# Checks what the Windows loader will see in the delivered binaries: only system DLLs
# imported (the run-time is linked in), and the module's decorated entry exported.
# Usage: check-binaries.sh OBJDUMP MODULE [PROGRAM...]
set -euo pipefail
objdump=$1; module=$2; shift 2
system='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|OLEAUT32|COMCTL32|COMDLG32|WINDOWSCODECS|WINMM|MSVCRT|VERSION)\.DLL$'
status=0
for file in "$module" "$@"; do
  dlls=$("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
  [ -n "$dlls" ] || { echo "$file: no imports found"; status=1; }
  for dll in $dlls; do
    if ! echo "$dll" | tr a-z A-Z | grep -Eq "$system"; then
      echo "$file imports $dll, which is not a system DLL"
      status=1
    fi
  done
done
exports=$("$objdump" -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
if ! echo "$exports" | grep -Eq '\] _Module@4$'; then
  echo "$module does not export _Module@4"; status=1
fi
if [ "$(echo "$exports" | grep -Ec '^\s*\[ *[0-9]+\]')" -ne 1 ]; then
  echo "$module exports more than its entry:"; echo "$exports"; status=1
fi
[ "$status" -eq 0 ] && echo "binaries: system imports only, _Module@4 exported"
exit "$status"
