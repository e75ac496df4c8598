#!/usr/bin/env bash
# Installs every Debian package that the build, the demonstration and the tests need.
# Safe to run again: it only installs what is missing and says what that is.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: run as root (it installs Debian packages)" >&2
  exit 1
fi

PACKAGES=(
  cmake ninja-build
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386
  # Wine's own fonts: without them dialogs draw the close box as a letter.
  fonts-wine
  xvfb xauth x11-utils
  locales
  libgtest-dev googletest
  clang libclang-rt-14-dev clang-format
  libpng-dev libgif-dev
  pkg-config
)
LOCALES=(de_DE.UTF-8 fr_FR.UTF-8 es_ES.UTF-8 ja_JP.UTF-8)

export DEBIAN_FRONTEND=noninteractive

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  dpkg --add-architecture i386
  NEED_UPDATE=1
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
elif [ -n "${NEED_UPDATE:-}" ]; then
  apt-get update -q
fi

# Wine takes its language and ANSI code page from the Unix locale; the
# localisation tests need these four generated, or Wine silently uses English.
missing_locales=()
for loc in "${LOCALES[@]}"; do
  short=$(echo "$loc" | sed 's/UTF-8/utf8/')
  if ! locale -a 2>/dev/null | grep -qx "$short"; then
    missing_locales+=("$loc")
  fi
done
if [ "${#missing_locales[@]}" -gt 0 ]; then
  echo "setup: generating locales ${missing_locales[*]}"
  for loc in "${missing_locales[@]}"; do
    sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" >> /etc/locale.gen
  done
  locale-gen
fi

echo "setup: all packages and locales present"
