#!/usr/bin/env bash
# Installs the Debian packages Quillmere needs: `setup.sh run` (the default) what building and
# running the program needs (scripts/packages/run.txt); `setup.sh package` that and what making its
# Debian package needs (scripts/packages/package.txt); `setup.sh test` all of that and what the
# tests and benchmarks need besides (scripts/packages/test.txt). One package a line, '#' starts a comment.
# Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")"

lists=(packages/run.txt)
case "${1:-run}" in
  run) ;;
  package) lists+=(packages/package.txt) ;;
  test) lists+=(packages/package.txt packages/test.txt) ;;
  *) echo "usage: setup.sh [run|package|test]" >&2; exit 2 ;;
esac
mapfile -t packages < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' npm packages, exactly as locked; the browser itself is Debian's.
if [ "${1:-run}" = test ] && [ -f ../tests/browser/package-lock.json ] && [ ! -d ../tests/browser/node_modules/playwright-core ]; then
  if ! command -v npm >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
  fi
  (cd ../tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts)
fi

# The EDI tests' X12 parser, exactly as locked.
if [ "${1:-run}" = test ] && [ -f ../tests/output/x12/package-lock.json ] && [ ! -d ../tests/output/x12/node_modules/node-x12 ]; then
  if ! command -v npm >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
  fi
  (cd ../tests/output/x12 && npm ci --no-audit --no-fund --ignore-scripts)
fi
