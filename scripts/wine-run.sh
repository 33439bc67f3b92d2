#!/usr/bin/env sh
# Runs a Windows program of the cross build under Debian's 64-bit Wine: the emulator CMake puts
# before every test and generator run, and the launcher of the Windows end-to-end run. One Wine
# prefix, outside the checkout, serves every run (BRIMLOW_WINEPREFIX; default under ~/.cache).
# Wine's own diagnostics stay off unless WINEDEBUG is set; no Mono or Gecko installer is offered.
export WINEPREFIX="${BRIMLOW_WINEPREFIX:-${HOME:-/root}/.cache/brimlow-wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 "$@"
