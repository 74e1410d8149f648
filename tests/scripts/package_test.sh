#!/usr/bin/env bash
# Makes the Debian package of the build as it is (scripts/package.sh) and checks it with lintian,
# which must report no error; its dependencies are run-time packages only.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
deb=$(QM_PACKAGE_BUILD_DIR="$2" bash "$1/scripts/package.sh" "$work")
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
if grep -qE '(^|[ ,])[^ ,]+-dev( |,|$)' <<<"$depends"; then
  echo "FAIL: the package depends on a -dev package" >&2
  exit 1
fi
lintian --fail-on error --display-level '>=warning' "$deb"
echo "the package passes lintian"
