#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed command line as a user whose
# home is another temporary folder: the data must land in the user's data folder, a --home that
# does not exist yet must be created, and nothing may be written under the prefix. Also checks
# the installed files (menu entry, icons, manual page, completion, documentation).
# Usage: install_test.sh BUILD_DIR GUI(0|1)
set -euo pipefail
build=$1
gui=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

installed=(bin/duovex-cli share/man/man1/duovex-cli.1 share/bash-completion/completions/duovex-cli
  share/doc/duovex/README.md)
if [ "$gui" = 1 ]; then
  installed+=(bin/duovex share/applications/duovex.desktop
    share/icons/hicolor/scalable/apps/duovex.svg share/icons/hicolor/256x256/apps/duovex.png)
fi
for file in "${installed[@]}"; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ ! -e "$prefix/bin/duovex.portable" ] || fail "the build tree's marker was installed"

if [ "$gui" = 1 ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/duovex.desktop" ||
      fail "desktop-file-validate rejects the menu entry"
  fi
  grep -q '^Categories=Graphics;Utility;$' "$prefix/share/applications/duovex.desktop" ||
    fail "menu entry categories"
  # The PNG signature, then the IHDR chunk's width and height (big-endian).
  png=$prefix/share/icons/hicolor/256x256/apps/duovex.png
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] &&
    [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" = 0000010000000100 ] ||
    fail "the bitmap icon is not a 256 x 256 PNG"
  grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$prefix/share/icons/hicolor/scalable/apps/duovex.svg" ||
    fail "the scalable icon is not an SVG"
fi
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/duovex-cli.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
fi
bash -n "$prefix/share/bash-completion/completions/duovex-cli" || fail "completion syntax"

# Everything under the prefix: names, sizes, times, modes. It must not change from here on.
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | LC_ALL=C sort); }
before=$(snapshot)

home=$work/home
pictures=$work/pictures
mkdir -p "$home" "$pictures"
# A user with nothing but a home folder: no XDG_DATA_HOME. Run from inside the prefix so that
# nothing relative to the current folder can hide a write there.
as_user() { (cd "$prefix/bin" && env -i PATH="$PATH" HOME="$home" "$@"); }

as_user "$prefix/bin/duovex-cli" scan --new "$pictures" --quiet || fail "installed scan failed"
data=$home/.local/share/duovex
for file in Data/DBase.nmb Data/DBase.lst Data/DBase.idb; do
  [ -f "$data/$file" ] || fail "no $data/$file"
done
[ -d "$data/Garbage" ] || fail "no $data/Garbage"
[ "$(stat -c %a "$data")" = 700 ] || fail "$data is not private to its owner"

as_user env XDG_DATA_HOME="$work/xdg" "$prefix/bin/duovex-cli" optimize-db --quiet >/dev/null ||
  fail "optimize-db with XDG_DATA_HOME failed"
[ -f "$work/xdg/duovex/Data/DBase.nmb" ] || fail "XDG_DATA_HOME not followed"

nested=$work/not/yet/there
as_user "$prefix/bin/duovex-cli" optimize-db --quiet --home "$nested" >/dev/null ||
  fail "a missing --home folder was not created"
[ -f "$nested/Data/DBase.nmb" ] && [ -d "$nested/Garbage" ] || fail "no data in $nested"

after=$(snapshot)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the installed program wrote under the prefix"
fi

# The same program beside the build tree's marker keeps its data beside itself.
portable=$work/portable
mkdir "$portable"
cp "$prefix/bin/duovex-cli" "$build/bin/duovex.portable" "$portable/"
as_user "$portable/duovex-cli" optimize-db --quiet >/dev/null || fail "portable run failed"
[ -f "$portable/Data/DBase.nmb" ] && [ -d "$portable/Garbage" ] ||
  fail "with the marker the data must lie beside the program"
echo "install layout and data folders OK"
