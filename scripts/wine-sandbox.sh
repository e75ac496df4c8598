# Sourced by every script that runs Wine: one throwaway prefix and one Xvfb, sandboxed so
# that nothing a program does in the prefix can reach the machine's own files.
#   wine_sandbox_start DIR   creates DIR/wineprefix and DIR/wine-home, starts Xvfb,
#                            maps DIR/bin (when it exists) as drive T: and
#                            DIR/scratch-drive as drive S:
#   wine_sandbox_stop        ends wineserver and Xvfb; installed as the EXIT trap

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win32

wine_sandbox_xvfb_pid=""

wine_sandbox_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "$wine_sandbox_xvfb_pid" ]; then
    kill "$wine_sandbox_xvfb_pid" 2>/dev/null || true
    wait "$wine_sandbox_xvfb_pid" 2>/dev/null || true
    wine_sandbox_xvfb_pid=""
  fi
}

# True when the X server started last holds the lock of display $1.
wine_sandbox_holds_lock() {
  local owner
  owner=$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null) || return 1
  [ "$owner" = "$wine_sandbox_xvfb_pid" ]
}

wine_sandbox_start_xvfb() {
  local log=$1 n
  for n in $(seq 90 160); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$log" 2>&1 &
    wine_sandbox_xvfb_pid=$!
    for _ in $(seq 50); do
      # Two runs that start at once may both find the number free; the loser's server
      # exits, but the winner's socket is there all the same.  Only the server that holds
      # the lock is ours: a run on another's display shares its X state (the screen
      # saver's activation is kept there) with programs of a foreign prefix.
      if [ -S "/tmp/.X11-unix/X$n" ] && wine_sandbox_holds_lock "$n"; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$wine_sandbox_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wine_sandbox_xvfb_pid" 2>/dev/null || true
    wait "$wine_sandbox_xvfb_pid" 2>/dev/null || true
    wine_sandbox_xvfb_pid=""
  done
  echo "wine-sandbox: could not start Xvfb" >&2
  return 1
}

wine_sandbox_start() {
  local dir
  dir=$(cd "$1" && pwd -P) || return 1
  export WINEPREFIX=$dir/wineprefix
  # Wine links the prefix's Desktop, Documents and other shell folders into $HOME; a
  # scratch HOME keeps them away from the machine's real ones, one folder each.
  export HOME=$dir/wine-home
  unset LC_ALL || true
  export LANG=C.UTF-8
  trap wine_sandbox_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  wine_sandbox_start_xvfb "$dir/xvfb.log" || return 1

  rm -rf "$WINEPREFIX" "$HOME" "$dir/scratch-drive"
  mkdir -p "$HOME"/{Desktop,Documents,Downloads,Music,Pictures,Videos,Templates} "$HOME/.config"
  # Without a named videos folder Wine links My Videos to the home itself, and every
  # other shell folder is then reached a second time below it.
  printf 'XDG_VIDEOS_DIR="$HOME/Videos"\n' >"$HOME/.config/user-dirs.dirs"
  echo "wine-sandbox: creating prefix $WINEPREFIX"
  if ! wineboot -i >"$dir/wineboot.log" 2>&1; then
    cat "$dir/wineboot.log" >&2
    return 1
  fi
  # Without a window manager on the display, Wine waits about two seconds for one at
  # every window it takes down; unmanaged windows close at once and Wine draws their
  # title bars itself, so screenshots show them.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  # Debian's Wine looks for its own fonts beside its data folder, not where the fonts
  # package puts them; in the prefix's font folder they are found, and dialogs draw
  # their caption buttons as on Windows instead of as letters.
  if [ -d /usr/share/wine/fonts ]; then
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  # Wine maps Z: to / by default; only C: (the prefix's own drive) stays, then T: and S:
  # are mapped to folders of the run.
  local dev
  for dev in "$WINEPREFIX"/dosdevices/*; do
    case "$(basename "$dev")" in
      c:) ;;
      *) rm -f "$dev" ;;
    esac
  done
  if [ -d "$dir/bin" ]; then
    ln -s "$dir/bin" "$WINEPREFIX/dosdevices/t:"
  fi
  # S: is a scratch drive, so that a guard against removing a drive root is tried on
  # a root whose loss costs nothing.
  mkdir -p "$dir/scratch-drive"
  ln -s "$dir/scratch-drive" "$WINEPREFIX/dosdevices/s:"
}
