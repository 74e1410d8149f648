#!/usr/bin/python3
# Reads the lists of a running program's window through the accessibility bus, as a screen reader
# does, and writes what it finds: for each table of the window with the title, a line
#   table|NAME|ROWS|COLUMNS|HEADER1;HEADER2;...|SELECTED ROWS (comma separated)|SORT
# (SORT is the description of the sorted column's header, empty when none says it is sorted), then
# a line for each of its first rows:
#   row|N|CELL1;CELL2;...
# A window with no table gets a line "none|ROLE,ROLE,..." naming the roles it holds. Waits up to
# ten seconds for the window and for its first table to have at least MINROWS rows. Exit status 0
# when the window held a table with that many rows.
# Usage: atspi_tables.py PID TITLE OUTPUT [ROWS [MINROWS]]
import sys
import time

import pyatspi

TABLE_ROLES = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE)


def walk(node, tables, roles, depth=0):
    if node is None or depth > 40:
        return
    role = node.getRole()
    roles.add(node.getRoleName())
    if role in TABLE_ROLES:
        tables.append(node)
        return
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), tables, roles, depth + 1)


def cell_text(cell):
    if cell is None:
        return ""
    try:
        text = cell.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return cell.name or ""


def describe(table, wanted_rows):
    t = table.queryTable()
    rows, columns = t.nRows, t.nColumns
    headers, sort = [], ""
    for c in range(columns):
        header = t.getColumnHeader(c)
        headers.append(header.name if header is not None else (t.getColumnDescription(c) or ""))
        if header is not None and header.description:
            sort = header.description
    selected = ",".join(str(r) for r in t.getSelectedRows())
    lines = ["|".join(["table", table.name or "", str(rows), str(columns), ";".join(headers), selected, sort])]
    for r in range(min(rows, wanted_rows)):
        lines.append("|".join(["row", str(r), ";".join(cell_text(t.getAccessibleAt(r, c)) for c in range(columns))]))
    return lines


def read(pid, title, wanted_rows, min_rows):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for window in app:
                if window is None or (window.name or "") != title:
                    continue
                tables, roles = [], set()
                walk(window, tables, roles)
                if not tables:
                    return ["none|" + ",".join(sorted(roles))], False
                lines = []
                for table in tables:
                    lines += describe(table, wanted_rows)
                return lines, tables[0].queryTable().nRows >= min_rows
        except Exception as e:  # a node that went away while it was read
            return ["error|" + str(e)], False
    return ["nowindow|" + title], False


def main():
    pid, title, output = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    wanted_rows = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    min_rows = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    deadline = time.monotonic() + 10
    lines, found = read(pid, title, wanted_rows, min_rows)
    while not found and time.monotonic() < deadline:
        time.sleep(0.1)
        lines, found = read(pid, title, wanted_rows, min_rows)
    with open(output, "w") as out:
        out.write("".join(line + "\n" for line in lines))
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
