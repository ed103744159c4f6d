# Shared by the 32-bit scripts (sourced, not run): where the emulator and the 32-bit LMMS live,
# outside the clone, whether this kernel runs i386 programs by itself, and 32-bit Wine's setup.
source "$(dirname "${BASH_SOURCE[0]}")/../env.sh"
i386_root=$GLOSSOLARIA_WINDOWS_ROOT
i386_emulation=$i386_root/i386-emulation
i386_qemu=$i386_emulation/usr/bin/qemu-i386
i386_lmms=$i386_root/lmms-i386

# The smallest i386 program: exit (42) through int 0x80. It needs no i386 library, so it tells the
# kernel's own answer before anything is installed; a kernel without 32-bit support refuses it.
i386_runs_natively() {
  local probe status=0
  probe=$(mktemp)
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null || status=$?
  rm -f "$probe"
  [ "$status" -eq 42 ]
}

# 32-bit Wine's environment, and its prefix, made quietly on first use. i386 programs must run.
wine32=/usr/lib/wine/wine
# Debian's wineserver script starts the 64-bit server when wine64 is installed. It serves a win32
# prefix too, and runs natively, not emulated like the 32-bit one.
wine32_server=/usr/lib/wine/wineserver
wine32_environment() {
  export WINEPREFIX="${WINEPREFIX:-$HOME/.cache/glossolaria-wine/i686}"
  export WINEARCH=win32
  export WINEDEBUG=-all
  # Wine's debugger, started on a crash, sometimes lets the program end with status 0: without it
  # a crash always ends the program with the exception's code.
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winedbg.exe=d"
  [ ! -f "$WINEPREFIX/system.reg" ] || return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests may start several programs at once on a fresh prefix: one of them makes it.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # Without Mono and Gecko, whose installers would otherwise be offered.
      WINEDLLOVERRIDES="mscoree,mshtml=" "$wine32" wineboot --init >/dev/null 2>&1
      "$wine32_server" -w
    fi
  ) 9>"$WINEPREFIX.lock"
}
