#!/usr/bin/env bash
# The layer check on a small repository of its own: the project's layer table and a few sources
# that keep to it, then one planted fault at a time, each of which must fail the check with its
# own message while the clean tree passes.
# Usage: check_layers_test.sh SOURCE_ROOT
set -euo pipefail
source_root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

repo=$work/repo
mkdir -p "$repo/scripts" "$repo/cmake"
cp "$source_root/scripts/check-layers.sh" "$source_root/scripts/check_file_scope_names.py" "$repo/scripts/"
cp "$source_root/cmake/layers.txt" "$repo/cmake/"
git -C "$repo" init -q

put() {  # put FILE INCLUDE...: a source that includes the given headers
  local file=$1
  shift
  mkdir -p "$(dirname "$repo/$file")"
  : > "$repo/$file"
  for header in "$@"; do printf '#include "%s"\n' "$header" >> "$repo/$file"; done
}
put foundation/text/string.h
put business/context/profile.h foundation/text/string.h
put business/documents/invoice_recording.h business/context/profile.h
put platform/views/view.h
put ui/window/window.h platform/views/view.h
put contacts/items.h business/documents/invoice_recording.h
put windows/sales/invoice_window.cpp ui/window/window.h contacts/items.h business/documents/invoice_recording.h
put app/desktop/main_window.cpp ui/window/window.h windows/sales/invoice_window.h
put app/program_entry.cpp app/desktop/main_window.h
put app/desktop/main_window.h
put windows/sales/invoice_window.h

failures=0
check() {  # check NAME WANT: the check's verdict on the tree as it is
  local name=$1 want=$2 out status=0
  out=$(bash "$repo/scripts/check-layers.sh" "$repo" 2>&1) || status=$?
  if [ -z "$want" ]; then
    if [ "$status" -ne 0 ]; then echo "FAIL $name: the clean tree was refused: $out"; failures=$((failures + 1)); fi
  elif [ "$status" -eq 0 ] || ! grep -qF -- "$want" <<<"$out"; then
    echo "FAIL $name: wanted a refusal naming '$want', got status $status: $out"
    failures=$((failures + 1))
  fi
}

check "clean tree" ""

# name | planted file | what it includes | the refusal
cases=(
  "record code includes a window|contacts/customers.cpp|ui/window/window.h|of a display layer, outside the window rooms"
  "window includes the platform|windows/sales/discount_dialog.cpp|platform/views/view.h|through ui/ only"
  "desktop includes the platform|app/desktop/about_box.cpp|platform/views/view.h|through ui/ only"
  "terminal command includes a window|app/commands/setup_terminal.cpp|ui/window/window.h|outside the window rooms"
  "business includes a layer above|business/documents/cash_sale.cpp|contacts/items.h|does not stand below it"
  "sub-folder includes a later one|business/context/settings.cpp|business/documents/invoice_recording.h|does not stand below it"
  "layer includes its windows|contacts/items.cpp|windows/sales/invoice_window.h|does not stand below it"
  "window room includes a later room|windows/sales/invoice_list.cpp|windows/ledger/journal_list_window.h|does not stand below it"
  "desktop includes the entry above it|app/desktop/main_window.cpp|app/program_entry.h|does not stand below it"
  "two layers of one rank|contacts/items.cpp|ledger/account_line.h|does not stand below it"
  "include of no layer|contacts/items.cpp|nowhere/thing.h|which is in no layer"
  "folder with no row|newroom/thing.cpp||has no place in the layer table"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name file header want <<<"$row"
  if [ -n "$header" ]; then put "$file" "$header"; else put "$file"; fi
  check "$name" "$want"
  rm -f "$repo/$file"
done

# Two sources of one library that keep a thing of file scope under one name: a batch of the
# batched build would hold both.
put contacts/discounts.cpp
put contacts/rebates.cpp
printf 'namespace {\nint Refuse() { return 1; }\n}  // namespace\n' | tee -a "$repo/contacts/discounts.cpp" >> "$repo/contacts/rebates.cpp"
check "two sources of a library name a thing of file scope alike" "contacts: Refuse in contacts/discounts.cpp, contacts/rebates.cpp"
rm -f "$repo/contacts/discounts.cpp" "$repo/contacts/rebates.cpp"

# A system call outside the record store's call table, in the store, the ledger and the restore.
for file in foundation/store/kept_records.cpp business/ledger/day_files.cpp windows/output/backup_restore.cpp; do
  mkdir -p "$(dirname "$repo/$file")"
  for call in 'rename(from, to);' 'mkdir(path, 0700);' '  if (::fsync(fd) != 0) return false;'; do
    printf '%s\n' "$call" > "$repo/$file"
    check "direct call in $file: $call" "outside the record store's call table"
  done
  printf '%s\n' 'LRecordFileCallTable().rename(from, to);' '// rename(from, to) in a comment' > "$repo/$file"
  check "call through the table in $file" ""
  rm -f "$repo/$file"
done

# Two top-level folders that include each other, though each include keeps to the order: one of
# them stands on two floors, the other between them.
cp "$repo/cmake/layers.txt" "$work/layers.txt"
printf '%s\n' '2    alpha' '5    alpha/high' '4    beta' >> "$repo/cmake/layers.txt"
put beta/b.cpp alpha/a.h
put alpha/a.h
put alpha/high/c.cpp beta/b.h
put beta/b.h
check "two folders include each other" "alpha and beta include each other"
rm -rf "$repo/alpha" "$repo/beta"
cp "$work/layers.txt" "$repo/cmake/layers.txt"

# A link in the table to a library that does not stand below.
cp "$repo/cmake/layers.txt" "$work/layers.txt"
sed -i -E 's/^(3 +net +net +foundation)$/\1 business/' "$repo/cmake/layers.txt"
check "link upwards" "net (3) links business (4), which does not stand below it"
cp "$work/layers.txt" "$repo/cmake/layers.txt"
sed -i -E 's/^(14\.5 +windows\/ledger +ledger_windows .*)$/\1 reports_windows/' "$repo/cmake/layers.txt"
check "link to a later sub-rank" "ledger_windows (14.5) links reports_windows (14.6), which does not stand below it"
cp "$work/layers.txt" "$repo/cmake/layers.txt"
check "clean tree again" ""

echo "$failures failed"
[ "$failures" -eq 0 ]
