#!/usr/bin/env bash
# Builds the program's Debian package, quillmere_VERSION_ARCH.deb, in the folder it is run from (or
# in OUTPUT_FOLDER): the optimised build (scripts/build_program.sh, Release; $QM_RUN_BUILD_DIR,
# build/package by default, or the build in $QM_PACKAGE_BUILD_DIR as it is) installed to /usr, stripped, with the manual page compressed and the
# package's own documents. Install it with `apt install ./quillmere_*.deb`; `apt remove quillmere`
# removes the program and leaves every user's books, which live in their homes.
#
# The package depends on the run-time side of scripts/packages/run.txt: the packages of the shared
# libraries the program links (dpkg-shlibdeps reads them from the program itself, with their
# versions) in place of the -dev packages it is built with, and the other run-time packages of the
# list (fonts, icons, tools it runs) as they are; the build tools are left out. Each -dev package
# of the list must stand for a library the program links, or the package is refused: a library
# that the program loads by name would otherwise be missing on a user's machine.
# Usage: package.sh [OUTPUT_FOLDER]
set -euo pipefail
output=$(cd "${1:-.}" && pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
if [ -n "${QM_PACKAGE_BUILD_DIR:-}" ]; then
  # A build made already (the package test's, which is CI's optimised build) is packaged as it is.
  build=$(cd "$QM_PACKAGE_BUILD_DIR" && pwd)
else
  bash scripts/setup.sh package
  export QM_RUN_BUILD_DIR=${QM_RUN_BUILD_DIR:-build/package} QM_RUN_BUILD_TYPE=${QM_RUN_BUILD_TYPE:-Release}
  source scripts/build_program.sh
  build=$(cd "$build" && pwd)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qm-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
umask 022
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
gzip -9n "$stage/usr/share/man/man1/quillmere.1"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
maintainer="Quillmere developers <maintainers@quillmere.com>"
# The date of the sources (their last commit), so that the same sources make the same package.
when=$(git -C "$root" log -1 --format=%cD 2>/dev/null || date -R)
docs="$stage/usr/share/doc/quillmere"
mkdir -p "$docs"
cat >"$docs/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quillmere
Source: https://www.quillmere.com/

Files: *
Copyright: $(date -d "$when" +%Y) Varnholt Software
License: proprietary
 All rights reserved.
EOF
cat >"$work/changelog" <<EOF
quillmere ($version) unstable; urgency=medium

  * Built from the sources of $(git -C "$root" log -1 --format=%h 2>/dev/null || echo "this version").

 -- $maintainer  $when
EOF
gzip -9n -c "$work/changelog" >"$docs/changelog.gz"

# The dependencies. dpkg-shlibdeps reads a source package's control file, which this one has only
# for it.
mkdir -p "$work/source/debian"
printf 'Source: quillmere\n\nPackage: quillmere\nArchitecture: any\n' >"$work/source/debian/control"
libraries=$(cd "$work/source" && dpkg-shlibdeps -O "$stage/usr/bin/quillmere" 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; exit 1; }
# The names among the dependencies, each between blanks.
names=" $(sed 's/ ([^)]*)//g; s/ *[,|] */ /g' <<<"$libraries") "
# The shared libraries of a -dev package, or of the -dev packages it stands for (libjpeg-dev is
# libjpeg62-turbo-dev).
dev_libraries() {
  local files
  files=$(dpkg-query -L "$1" | grep -E '\.so$' || true)
  if [ -n "$files" ]; then
    echo "$files"
    return
  fi
  local dependency
  for dependency in $(dpkg-query -W -f='${Depends}' "$1" | sed 's/([^)]*)//g; s/[,|]/ /g'); do
    if [[ "$dependency" == *-dev ]]; then dev_libraries "$dependency"; fi
  done
}
build_tools=" g++ cmake ninja-build ccache pkg-config "
mapfile -t listed < <(sed 's/#.*//' scripts/packages/run.txt | tr -s ' \t' '\n' | grep -v '^$')
others=()
for name in "${listed[@]}"; do
  case "$name" in
    *-dev)
      found=
      while IFS= read -r link; do
        owner=$(dpkg-query -S "$(readlink -f "$link")" 2>/dev/null | cut -d: -f1) || continue
        [[ "$names" == *" $owner "* ]] && found=$owner
      done < <(dev_libraries "$name")
      if [ -z "$found" ]; then
        echo "package.sh: the program links no library of $name (scripts/packages/run.txt)" >&2
        exit 1
      fi
      ;;
    *) [[ "$build_tools" == *" $name "* ]] || others+=("$name") ;;
  esac
done
depends="$libraries$(printf ', %s' "${others[@]}")"

mkdir -p "$stage/DEBIAN"
find "$stage" -type d -exec chmod 0755 {} +
(cd "$stage" && find usr -type f -exec md5sum {} + | sort -k 2) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<EOF
Package: quillmere
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: misc
Priority: optional
Homepage: https://www.quillmere.com/
Description: small-business accounting
 Quillmere keeps a small business's sales, purchases, ledger, stock and tax,
 and draws its documents and reports. You work in its desktop windows or in a
 browser through the program's own web server, and both work on the same
 books: a file-based record store that the desktop and the background service
 share safely. The background service is a systemd user unit, started from
 the desktop's Web Access settings or with "quillmere -service -install".
EOF
deb="$output/quillmere_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
