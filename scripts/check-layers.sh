#!/usr/bin/env bash
# Fails when a source file of the program includes a header against the layer table
# (cmake/layers.txt, which says what its rows mean): a header of a layer that does not stand below
# the file's own, or of a display layer from outside the display layers and the window rooms. It
# also fails when the table itself links a library to one that does not stand below it, and when a
# folder of the program has no place in the table.
#
# Only includes written with a folder ("foundation/text/string.h") are checked; a bare name is the
# file's own folder's. Tests and benchmarks may include any layer.
#
# The record store, the ledger and the copies of backups and restores make their system calls
# through the store's call table (LRecordFileCalls, foundation/store/record_io.h), so that tests
# can fail any of them: a file under foundation/store or business/ledger (but the table's own
# record_io.cpp), or output/backup_copy.cpp or windows/output/backup_restore.cpp, that calls open,
# write, rename, link, unlink, fsync, fdatasync, ftruncate, mkdir, mkdtemp, symlink or syncfs
# itself, or a file helper that makes them without the table, fails too.
#
# It fails too when two top-level folders include each other, whatever their ranks.
#
# It fails as well when two sources of one library or test program name a thing of file scope
# alike (scripts/check_file_scope_names.py), which would break CI's batched build.
#
# Usage: scripts/check-layers.sh [REPOSITORY] (default: the repository of this script). Prints
# one line per include against the order, and per direct call, and exits 1 when there is any.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

table=cmake/layers.txt
[ -f "$table" ] || { echo "check-layers: no layer table $PWD/$table" >&2; exit 1; }
layers=$(sed -e 's/#.*//' "$table")

# Folders that hold no program code.
not_code='^(bench|build|cmake|resources|scripts|tests|node_modules)/'

# The files git knows (tracked or not ignored); in a tree without git (an exported copy), every
# source file below the root but the build folders and hidden ones.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  listed=$(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' '*.inc')
else
  listed=$(find . \( -name 'build*' -o -name node_modules -o -name '.?*' \) -prune -o -type f \
    \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print | sed 's|^\./||' | sort)
fi
sources=$(printf '%s\n' "$listed" | grep -Ev "$not_code" || true)
[ -n "$sources" ] || { echo "check-layers: no sources found in $PWD" >&2; exit 1; }

# Direct system calls of the store and the ledger (comments aside).
store_sources=$(printf '%s\n' "$sources" | grep -E '^(foundation/store|business/ledger)/|^output/backup_copy\.cpp$|^windows/output/backup_restore\.cpp$' |
  grep -v '^foundation/store/record_io\.cpp$' || true)
direct_calls=0
if [ -n "$store_sources" ]; then
  calls='(^|[^A-Za-z0-9_.>])(::)?(open|openat|write|pwrite|rename|renameat2?|link|linkat|unlink|unlinkat|fsync|fdatasync|ftruncate|mkostemp|mkstemp|mkdtemp|mkdir|symlink|syncfs)[[:space:]]*\('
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
} | awk -v layers="$layers" -v sources="$sources" -v table="$table" '
  function place(path,    best, n, p, stem) {
    best = ""
    stem = path; sub(/\.[^.\/]*$/, "", stem)
    for (p in rank) {
      n = length(p)
      if ((path == p || stem == p || substr(path, 1, n + 1) == p "/") && n > length(best)) best = p
    }
    return best
  }
  function major(r) { sub(/\..*/, "", r); return r + 0 }
  function minor(r) { return index(r, ".") ? substr(r, index(r, ".") + 1) + 0 : 0 }
  function top(p) { sub(/\/.*/, "", p); return p }
  # Whether rank b of folder q stands below rank a of folder p: a lower rank, or inside one layer
  # a lower sub-rank.
  function below(b, q, a, p) {
    if (major(a) != major(b)) return major(b) < major(a)
    return top(p) == top(q) && minor(b) < minor(a)
  }
  # Whether path lies in one of the folders (or is one of the files) of a list of patterns.
  function inside(path, patterns,    i, k, pats, re) {
    k = split(patterns, pats, " ")
    for (i = 1; i <= k; ++i) {
      re = pats[i]; gsub(/\./, "\\.", re); gsub(/\*/, "[^/]+", re)
      if (path ~ ("^" re "(/|$)")) return 1
    }
    return 0
  }
  BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; ++i) {
      c = split(rows[i], f, " ")
      if (c == 0) continue
      if (f[1] == "display" || f[1] == "windows") {
        for (j = 2; j <= c; ++j) kind[f[1]] = kind[f[1]] " " f[j]
        continue
      }
      if (f[1] !~ /^[0-9]+(\.[0-9]+)?$/) {
        print table ": a row that is neither a layer nor a rule: " rows[i]
        bad = 1
        continue
      }
      rank[f[2]] = f[1]
      if (c >= 3) { library[f[3]] = f[1]; folder[f[3]] = f[2]; links[f[3]] = "" }
      for (j = 4; j <= c; ++j) links[f[3]] = links[f[3]] " " f[j]
    }
    split(kind["display"], d, " ")
    widgets = d[1]
    for (lib in links) {
      k = split(links[lib], l, " ")
      for (j = 1; j <= k; ++j) {
        if (!(l[j] in library)) {
          print table ": " lib " links " l[j] ", which is no library of the table"
          bad = 1
        } else if (!below(library[l[j]], folder[l[j]], library[lib], folder[lib])) {
          print table ": " lib " (" library[lib] ") links " l[j] " (" library[l[j]] "), which does not stand below it"
          bad = 1
        }
      }
    }
    m = split(sources, files, "\n")
    for (i = 1; i <= m; ++i) {
      if (files[i] != "" && place(files[i]) == "") {
        print files[i] ": its folder has no place in the layer table (" table ")"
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
    if (inside(target, kind["display"]) && !inside(file, kind["display"])) {
      if (!inside(file, kind["windows"])) {
        print file ":" line ": includes \"" target "\" of a display layer, outside the window rooms"
        bad = 1
        next
      }
      if (!inside(target, widgets)) {
        print file ":" line ": a window room includes \"" target "\"; its windows reach the display through " widgets "/ only"
        bad = 1
        next
      }
    }
    if (from == to) next
    a = rank[from]; b = rank[to]
    if (!below(b, to, a, from)) {
      print file ":" line ": " from " (" a ") includes \"" target "\" of " to " (" b "), which does not stand below it"
      bad = 1
    }
  }
  END { exit bad ? 1 : 0 }
' || exit 1

# No two top-level folders include each other: a folder that stands on two floors (its own and a
# room of windows far above it) could pass the order above and still tie itself to a folder
# between them both ways. Prints one line per pair, with an include each way.
{
  printf '%s\n' "$sources" | tr '\n' '\0' | xargs -0 grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' || true
} | awk '
  {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    target = rest; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    from = file; sub(/\/.*/, "", from)
    to = target; sub(/\/.*/, "", to)
    if (from != to && !((from, to) in seen)) seen[from, to] = file ":" line " includes \"" target "\""
  }
  END {
    for (pair in seen) {
      split(pair, p, SUBSEP)
      if (p[1] < p[2] && ((p[2], p[1]) in seen)) {
        print p[1] " and " p[2] " include each other: " seen[p[1], p[2]] "; " seen[p[2], p[1]]
        bad = 1
      }
    }
    exit bad ? 1 : 0
  }
' || exit 1

# CI compiles every source in batches (a unity build), so a name of file scope must be unique within
# its library and test program; scripts/check_file_scope_names.py lists each clash.
python3 scripts/check_file_scope_names.py . || exit 1
exit "$direct_calls"
