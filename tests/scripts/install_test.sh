#!/usr/bin/env bash
# Installs the build into a fresh prefix (with a blank in its path, which the service's unit must
# quote), then checks each installed file with the tool that reads it: desktop-file-validate,
# appstreamcli, man, systemd-analyze and the icons' own sizes. Then it moves the prefix elsewhere
# and runs the installed program from outside the source tree, on a home of its own: it must find
# everything from its own folder. With --desktop (on a display) it also starts the program from its
# desktop entry, as a menu would, and checks that the window's class is the entry's
# StartupWMClass and that the first start copied the installed documents into the data folder.
# Usage: install_test.sh BUILD_DIR [--desktop]
set -euo pipefail
build=$(cd "$1" && pwd)
desktop=${2:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-install.XXXXXX")
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix="$work/the prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
id=com.quillmere.Quillmere
share="$prefix/share"

# The desktop entry: valid, and naming the installed command, icon and window class.
entry="$share/applications/$id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
grep -qx "Exec=quillmere" "$entry" || fail "the entry's command is not quillmere"
grep -qx "Icon=$id" "$entry" || fail "the entry's icon is not $id"
grep -qx "StartupWMClass=Quillmere" "$entry" || fail "the entry's window class is not Quillmere"
grep -qx "Categories=Office;Finance;" "$entry" || fail "the entry's categories"

# The icon at each size of the theme (the PNG header's width and height), and scalable.
for size in 16 32 48 64 128 256; do
  png="$share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no icon at $size px"
  read -r kind width height < <(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
print(data[12:16].decode("latin-1"), *struct.unpack(">II", data[16:24]))' "$png")
  [ "$kind $width $height" = "IHDR $size $size" ] || fail "$png is $width x $height, not $size px"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not well-formed"

# The AppStream description: valid, and its release is the program's version.
metainfo="$share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" || { cat "$work/appstream.log"; fail "appstreamcli validate"; }

# The service's user unit: the service manager's checker finds it sound and its command runnable
# (it refuses an executable it cannot run), and it names the installed program.
unit="$prefix/lib/systemd/user/quillmere-agent.service"
grep -qxF "ExecStart=\"$prefix/bin/quillmere\" -service" "$unit" || fail "the unit does not start the installed program"
mkdir -m 0700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user verify "$unit" >"$work/verify.log" 2>&1 || { cat "$work/verify.log"; fail "systemd-analyze verify"; }

# The manual page: no warning from man, and every form of -help is in it.
page="$share/man/man1/quillmere.1"
[ -f "$page" ] || fail "no manual page"
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=200 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/man.log"
[ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "man warns about the manual page"; }
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | sed 's/^ *//' >"$work/man.txt"

# The program, moved to another prefix after its installation, run from another folder on a home
# of its own: it is found where it is, not where it was built or installed.
moved="$work/moved"
mv "$prefix" "$moved"
home="$work/home"
mkdir -p "$home"
cd "$work"
run() {
  env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}" "$moved/bin/quillmere" "$@"
}
[ "$(run --version)" = "Quillmere $(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$moved/share/metainfo/$id.metainfo.xml")" ] ||
  fail "--version is not the release of the AppStream description"
[ "$(run -version)" = "13.00" ] || fail "-version"
status=0
run -setup -check || status=$?
[ "$status" = 1 ] || fail "-setup -check on a home never set up gave $status, not 1"
run -help >"$work/help.txt" || fail "-help"
while IFS= read -r line; do
  entry=${line#  }
  form=${entry%%  *}
  # On a line of its own, or before its description when it is short.
  awk -v form="$form" 'index($0, form) == 1 && (length($0) == length(form) || substr($0, length(form) + 1, 2) == "  ") {
    found = 1 } END { exit !found }' "$work/man.txt" || fail "the manual page lacks \"$form\" of -help"
done < <(grep -E '^  [^ ]' "$work/help.txt")

if [ "$desktop" = --desktop ]; then
  # Started as a menu starts it: by the entry's identifier, with the installed data folders on the
  # desktop's search path.
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
  export XDG_DATA_DIRS="$moved/share:/usr/share" HOME="$home" PATH="$moved/bin:$PATH"
  gtk-launch "$id" >"$work/launch.log" 2>&1 || { cat "$work/launch.log"; fail "gtk-launch $id"; }
  # xdotool waits for the window itself; the time-out only stops a start that never shows one.
  window=$(timeout 120 xdotool search --sync --onlyvisible --class '^Quillmere$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] || fail "no window of class Quillmere appeared"
  program_pid=$(xdotool getwindowpid "$window")
  xprop -id "$window" WM_CLASS | grep -qF '"quillmere", "Quillmere"' || fail "the window's class: $(xprop -id "$window" WM_CLASS)"
  # The first start copies the installed documents into the new data folder before any window.
  shared="$home/.local/share/Quillmere/Shared"
  [ -d "$shared/Web" ] || fail "the first start did not copy the installed web root into $shared"
  [ -n "$(ls -A "$shared/Web")" ] || fail "the copied web root is empty"
  # The screen as the user sees it, kept with the GTK tests' screenshots.
  if [ -n "${QM_SCREENSHOT_DIR:-}" ]; then
    import -window root "$QM_SCREENSHOT_DIR/installed-desktop-entry.png" || fail "the screenshot"
  fi
  kill -TERM "$program_pid"
  timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the program did not end on a termination signal"
  program_pid=
fi
echo "the installed program and its files pass"
