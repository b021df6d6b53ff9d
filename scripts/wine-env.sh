# Sourced by the scripts that run Windows binaries. Expects VANTREL_WINEPREFIX (the
# private prefix inside the build tree). The simulated card's driver libraries are in
# that prefix's system folder (scripts/driver-libraries.sh), not on a search path.
# Never falls back to ~/.wine: a missing prefix variable is an error.
: "${VANTREL_WINEPREFIX:?VANTREL_WINEPREFIX must name the private Wine prefix}"
# Wine insists on an absolute prefix path.
case "$VANTREL_WINEPREFIX" in
  /*) ;;
  *) VANTREL_WINEPREFIX="$(pwd)/$VANTREL_WINEPREFIX" ;;
esac
export WINEPREFIX="$VANTREL_WINEPREFIX"
export WINEARCH=win32
# winedbg.exe=d: a crashing program must end, not wait in the debugger.
# The stand-ins must win over any builtin of the same name in a newer Wine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;nvapi,atiadlxx,atiadlxy=n"
export WINEDEBUG="${WINEDEBUG--all}"
