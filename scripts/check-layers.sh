#!/usr/bin/env bash
# Fails when a source file of the program includes a header of a layer that does not stand below
# its own. The order is the table below, bottom first; it follows the layer list of the
# architecture notes, with the stand-ins for the operating system (foundation/os) at the bottom of
# foundation and net under business, whose VAT client uses it. Of the output layers the report
# table stands lowest, then the print data that reads its rows, then the page composers.
# The ledger's models stand above contacts: a journal entry that a document owns leaves only
# with that document, through the document's own deletion. The sales windows stand above contacts
# and the print preview, whose customer look-ups and previews they open.
#
#   rank         a layer may include the layers of a lower rank; two layers of one rank stand
#                beside each other and include neither the other.
#   rank.sub     a sub-folder of a layer: inside that layer it may include the sub-folders of a
#                lower sub rank; seen from other layers it is the layer's own rank.
#
# A file belongs to the longest path of the table that holds it. Only includes written with a
# folder ("foundation/text/string.h") are checked; a bare name is the file's own folder's. A
# folder of the program that the table does not name fails too: a new layer takes its place here,
# and in CMakeLists.txt, before its first file. Tests and benchmarks may include any layer.
#
# The record store and the ledger make their system calls through the store's call table
# (LRecordFileCalls, foundation/store/record_io.h), so that tests can fail any of them: a file
# under foundation/store or business/ledger (but the table's own record_io.cpp) that calls open,
# write, rename, link, unlink, fsync, fdatasync or ftruncate itself, or a file helper that makes
# them without the table, fails too.
#
# Usage: scripts/check-layers.sh [REPOSITORY] (default: the repository of this script). Prints
# one line per include against the order, and per direct call, and exits 1 when there is any.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

layers='
1    foundation/os
2    foundation
3    net
4    business
4.1  business/context
4.2  business/records
4.3  business/tax
4.4  business/ledger
4.5  business/recurring
4.6  business/documents
4.7  business/import
4.8  business/setup
4.9  business/vat
4    graphics
5    platform/backend
6    platform/gtk
6    platform/cocoa
7    ui
8    reports
9    output
10   layout
11   contacts
12   sales
11   purchases
12   ledger
12   imports
11   preview
11   options
11   maker
13   web
14   app
'

# Folders that hold no program code.
not_code='^(bench|build|cmake|resources|scripts|tests|node_modules)/'

sources=$(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' '*.inc' | grep -Ev "$not_code" || true)
[ -n "$sources" ] || { echo "check-layers: no sources found in $PWD" >&2; exit 1; }

# Direct system calls of the store and the ledger (comments aside).
store_sources=$(printf '%s\n' "$sources" | grep -E '^(foundation/store|business/ledger)/' | grep -v '^foundation/store/record_io\.cpp$' || true)
direct_calls=0
if [ -n "$store_sources" ]; then
  calls='(^|[^A-Za-z0-9_.>])(::)?(open|openat|write|pwrite|rename|renameat2?|link|linkat|unlink|unlinkat|fsync|fdatasync|ftruncate|mkostemp|mkstemp)[[:space:]]*\('
  helpers='\b(LCopyFile|LCommitTempFile|LReplaceFileWith|LSyncFolderOf|LCreateTempFileBeside|LTextFileRewriter|LCreateReplacementFile)\b|\b(LOpenLockedFile|LAppendToFile)\((\s*)[^cL]'
  found=$(printf '%s\n' "$store_sources" | tr '\n' '\0' | xargs -0 grep -HnE "$calls|$helpers" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
  if [ -n "$found" ]; then
    printf '%s\n' "$found" | sed 's/$/  <- a system call outside the record store'"'"'s call table/'
    direct_calls=1
  fi
fi

# "file:line:#include "path"" for every include of a folder path, then "file" for every source,
# so that a file with no include is still placed.
{
  printf '%s\n' "$sources" | tr '\n' '\0' | xargs -0 grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' || true
} | awk -v layers="$layers" -v sources="$sources" '
  function place(path,    best, n, p) {
    best = ""
    for (p in rank) {
      n = length(p)
      if ((path == p || substr(path, 1, n + 1) == p "/") && n > length(best)) best = p
    }
    return best
  }
  function major(r) { sub(/\..*/, "", r); return r + 0 }
  function minor(r) { return index(r, ".") ? substr(r, index(r, ".") + 1) + 0 : -1 }
  function top(p) { sub(/\/.*/, "", p); return p }
  BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; ++i) {
      if (split(rows[i], f, " ") == 2) rank[f[2]] = f[1]
    }
    m = split(sources, files, "\n")
    for (i = 1; i <= m; ++i) {
      if (files[i] != "" && place(files[i]) == "") {
        print files[i] ": its folder has no place in the layer order (scripts/check-layers.sh)"
        bad = 1
      }
    }
  }
  {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    target = rest; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    from = place(file); to = place(target)
    if (from == "") next
    if (to == "") {
      print file ":" line ": includes \"" target "\", which is in no layer"
      bad = 1
      next
    }
    if (from == to) next
    a = rank[from]; b = rank[to]
    if (major(a) != major(b)) ok = major(b) < major(a)
    else ok = top(from) == top(to) && minor(a) >= 0 && minor(b) >= 0 && minor(b) < minor(a)
    if (!ok) {
      print file ":" line ": " from " (" a ") includes \"" target "\" of " to " (" b "), which does not stand below it"
      bad = 1
    }
  }
  END { exit bad ? 1 : 0 }
' || exit 1
exit "$direct_calls"
