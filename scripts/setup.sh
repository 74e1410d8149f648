#!/usr/bin/env bash
# Installs the Debian packages Quillmere needs: `setup.sh run` (the default) what building and
# running the program needs (scripts/packages/run/*.txt); `setup.sh test` that and what the tests and
# benchmarks need besides (scripts/packages/test/*.txt). One package a line, '#' starts a comment.
# Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")"

lists=(packages/run/*.txt)
case "${1:-run}" in
  run) ;;
  test) lists+=(packages/test/*.txt) ;;
  *) echo "usage: setup.sh [run|test]" >&2; exit 2 ;;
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
# The browser tests drive Debian's Chromium through playwright-core, pinned in its package lock.
if [ "${1:-run}" = test ] && [ ! -d ../tests/browser/node_modules/playwright-core ]; then
  npm ci --prefix ../tests/browser --no-audit --no-fund --loglevel=error
fi
