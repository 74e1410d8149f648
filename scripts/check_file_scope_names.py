#!/usr/bin/env python3
"""Fails when two sources of one library name a thing of file scope alike.

CI compiles each library in batches (a unity build: a few sources compiled as one), so a name that
a source keeps to itself (in an anonymous namespace, `static` at namespace scope, or a macro it
defines and does not undefine) must be unique within its library: two `Refuse` functions, or two
`kDateControl` constants, in one batch fail to compile, and two overloads of one name would quietly
call the other file's (but a namespace alias may be defined again to the namespace it names, so two
sources may alias one namespace alike). Which sources share a batch changes as sources come and go,
so the check looks at every pair, not at today's batches.

The libraries are those of the layer table (cmake/layers.txt): a file belongs to the library of
the longest folder of the table that holds it. The test programs are checked the same way, one per
top-level folder of tests/ (as tests/CMakeLists.txt makes them).

A source that defines a macro before an include fails too: in a batch the macro holds only where
the source comes first.

Usage: scripts/check_file_scope_names.py [--sources] [REPOSITORY]. Prints one line per clash and
exits 1 when there is any (scripts/check-layers.sh runs it); with --sources, prints the sources
that share a name with another of their library, one a line, and exits 0.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

ALONE = "a macro before an include"  # a source that is compiled on its own
ALIAS = " = "  # between a namespace alias and the namespace it names
IDENT = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {
    "const", "constexpr", "static", "inline", "volatile", "unsigned", "signed", "extern", "thread_local",
    "mutable", "typename", "struct", "class", "enum", "union", "final", "noexcept", "override",
    "auto", "void", "int", "char", "bool", "long", "short", "double", "float", "operator", "template",
    "consteval", "constinit", "alignas", "decltype", "sizeof", "return", "namespace", "using",
}


PLAIN_RUN_END = re.compile(r"[\n#/\"'R]")
BRACE = re.compile(r"[{}]")


def strip(text):
    """The text less comments and the contents of string and character literals (newlines kept),
    and the preprocessor lines apart: (code, [(directive, name)])."""
    out = []
    directives = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        # A run of plain code is copied whole; only these characters can start anything else.
        m = PLAIN_RUN_END.search(text, i)
        j = m.start() if m else n
        if j > i:
            run = text[i:j]
            out.append(run)
            if at_line_start and not run.isspace():
                at_line_start = False
            i = j
            if i == n:
                break
        c = text[i]
        if at_line_start and c == "#":
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                if k > i and text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            line = text[i:k]
            m = re.match(r"#\s*(define|undef|include)\s*([A-Za-z_]\w*|[<\"])", line)
            if m:
                directives.append((m.group(1), m.group(2)))
            out.append("\n" * line.count("\n"))
            i = k
            continue
        if c == "\n":
            at_line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            k = text.find("\n", i)
            i = n if k < 0 else k
            continue
        if text.startswith("/*", i):
            k = text.find("*/", i + 2)
            k = n if k < 0 else k + 2
            out.append("\n" * text.count("\n", i, k))
            i = k
            continue
        m = re.match(r'R"([^(\s]*)\(', text[i:i + 20]) if c == "R" and (i == 0 or not text[i - 1].isalnum()) else None
        if m:
            end = ")" + m.group(1) + '"'
            k = text.find(end, i + len(m.group(0)))
            k = n if k < 0 else k + len(end)
            out.append('""' + "\n" * text.count("\n", i, k))
            i = k
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator: 1'000
                out.append(" ")
                i += 1
                continue
            k = i + 1
            while k < n and text[k] != c:
                k += 2 if text[k] == "\\" else 1
            out.append(c + c)
            i = k + 1
            continue
        out.append(c)
        i += 1
    return "".join(out), directives


def declared_name(head):
    """The name a declaration of namespace scope introduces, from its text up to its first
    '(' '=' '{' ';' or '[' (None for what introduces no name of its own)."""
    head = re.sub(r"template\s*<[^{;]*?>\s*(?=[A-Za-z_])", " ", head).strip()
    m = re.match(r"namespace\s+([A-Za-z_]\w*)\s*$", head)  # an alias: namespace C = LIds;
    if m:
        return m.group(1)
    if not head or head.startswith(("static_assert", "extern ", "namespace", "friend")):
        return None
    if "operator" in IDENT.findall(head):
        return None
    m = re.match(r"using\s+(?!namespace\b)([A-Za-z_]\w*)\s*$", head)
    if m:
        return m.group(1)
    if head.startswith("using"):
        return None
    m = re.search(r"\b(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:alignas\s*\S+\s+)?([A-Za-z_]\w*)", head)
    if m and not re.search(r"\b(?:struct|class|union|enum)\s+[A-Za-z_]\w*[\s*&]+[A-Za-z_]", head):
        return m.group(1)
    if re.search(r"::\s*~?\s*[A-Za-z_]\w*\s*$", head):  # a member of a class defined elsewhere
        return None
    names = [w for w in IDENT.findall(head) if w not in KEYWORDS]
    if not names or re.fullmatch(r"[A-Z][A-Z0-9_]*", names[-1]):  # a macro's use (TEST_F, ...)
        return None
    return names[-1]


def file_scope_names(path):
    """The names of file scope that a source keeps to itself."""
    with open(path, encoding="utf-8", errors="replace") as f:
        code, directives = strip(f.read())
    names = set()
    defined = {}
    for kind, name in directives:
        if kind == "define":
            defined[name] = True
        elif kind == "undef":
            defined.pop(name, None)
        elif defined:
            # A macro defined before an include (OPENSSL_SUPPRESS_DEPRECATED) works only where the
            # source comes first: it is compiled on its own.
            names.add(ALONE)
    names.update("macro " + m for m in defined)
    stack = []  # per open brace: "anon", "ns" or "other"
    others = 0  # how many of them are "other": inside a body, nothing is of namespace scope
    head = []
    i, n = 0, len(code)
    paren = 0

    def internal():
        return all(k in ("anon", "ns") for k in stack) and "anon" in stack

    def at_namespace_scope():
        return others == 0

    def take(text):
        text = " ".join(text.split())
        if not text:
            return
        is_static = re.match(r"(?:inline\s+)?(?:constexpr\s+)?static\b", text) is not None
        if internal() or is_static:
            name = declared_name(re.sub(r"^\s*(static|inline|constexpr|const)\b", "", text))
            if name:
                names.add(name)

    enum_start = None  # where the body of an unscoped enum of file scope begins
    while i < n:
        if others:
            # Inside a body only its braces count: go from one to the next.
            m = BRACE.search(code, i)
            if not m:
                break
            i = m.start()
            if code[i] == "{":
                stack.append("other")
                others += 1
            else:
                others -= stack.pop() == "other"
                if not others:
                    head = []
                    if enum_start is not None:
                        # The enumerators of an unscoped enum are names of the enclosing scope.
                        for part in code[enum_start:i].split(","):
                            m = IDENT.match(part.strip())
                            if m:
                                names.add(m.group(0))
                        enum_start = None
            i += 1
            continue
        c = code[i]
        if c == "(":
            if paren == 0 and "\0" not in "".join(head):
                take("".join(head))
                head.append("\0")  # the name is taken; the rest of the declaration is not a name
            paren += 1
        elif c == ")":
            paren -= 1
        elif paren == 0 and c == "," and "\0" in "".join(head):
            # A further declarator of the same declaration: constexpr int kDate = 1, kAmount = 2;
            text = "".join(head).split("\0")[0]
            m = re.match(r"\s*[*&]*\s*([A-Za-z_]\w*)\s*(?=[=\[{;,])", code[i + 1:i + 200])
            if m and (internal() or re.match(r"\s*(?:inline\s+)?(?:constexpr\s+)?static\b", text)) and \
                    re.match(r"\s*(?:static\s+|inline\s+)*(?:constexpr|const)\b", text):
                names.add(m.group(1))
        elif paren == 0 and c in "={[;":
            text = "".join(head)
            alias = re.fullmatch(r"\s*namespace\s+([A-Za-z_]\w*)\s*", text) if c == "=" else None
            if alias and "\0" not in text:
                # A namespace alias (namespace Ids = LInvoiceListIds;) may be defined again to the
                # same namespace: two sources that alias it alike do not clash.
                end = code.find(";", i)
                names.add(alias.group(1) + ALIAS + "".join(code[i + 1:end].split()))
                head = []
                i = end + 1
                continue
            if "\0" not in text:
                if c == "{" and re.fullmatch(r"\s*(?:inline\s+)?namespace(\s+[\w:]+)?\s*", text):
                    stack.append("ns" if re.search(r"namespace\s+\w", text) else "anon")
                    head = []
                    i += 1
                    continue
                if c == "{" and re.fullmatch(r'\s*extern\s*""\s*', text):
                    stack.append("ns")
                    head = []
                    i += 1
                    continue
                take(text)
                head.append("\0")
                if c == "{" and (internal() or "static" in text) and \
                        re.fullmatch(r"\s*(?:typedef\s+)?enum(?:\s+[A-Za-z_]\w*)?(?:\s*:\s*[\w:\s]+)?\s*", text):
                    enum_start = i + 1
            if c == "{":
                stack.append("other")
                others += 1
                head = []
            elif c == ";":
                head = []
            elif c == "[":
                head.append("[")
            i += 1
            continue
        elif c == "}" and paren == 0:
            others -= stack.pop() == "other"
            head = []
            i += 1
            continue
        if c != "\0":
            head.append(c)
        i += 1
    return names


def listed_sources(root):
    """The .cpp files git knows below root (tracked or not ignored); in a tree without git (an
    exported copy), every .cpp file but those of the build folders and hidden ones."""
    inside = subprocess.run(["git", "-C", root, "rev-parse", "--is-inside-work-tree"], capture_output=True, text=True)
    if inside.returncode == 0:
        return subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard", "--", "*.cpp"],
                              capture_output=True, text=True, check=True).stdout.split()
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders
                               if not (d.startswith("build") or d == "node_modules" or d.startswith(".")))
        rel = os.path.relpath(folder, root)
        found += sorted(os.path.join(rel, f) if rel != "." else f for f in files if f.endswith(".cpp"))
    return found


def libraries(root):
    """{library: [sources]} for the program's libraries and the test programs."""
    rows = []
    with open(os.path.join(root, "cmake/layers.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if len(fields) >= 3 and fields[0][0].isdigit():
                rows.append((fields[1], fields[2]))
    listed = listed_sources(root)
    result = defaultdict(list)
    for path in listed:
        if path.startswith("tests/"):
            parts = path.split("/")
            if parts[1] in ("helpers", "fuzz", "support", "browser") or not path.endswith("_test.cpp"):
                continue
            # tests/platform/gtk and tests/platform/views are programs of their own.
            program = "/".join(parts[1:3]) if parts[1] == "platform" else parts[1]
            result["tests/" + program].append(path)
            continue
        best = None
        for folder, library in rows:
            if (path.startswith(folder + "/") or path[:-4] == folder) and (best is None or len(folder) > len(best[0])):
                best = (folder, library)
        if best:
            result[best[1]].append(path)
    return result


def main():
    args = sys.argv[1:]
    list_sources = "--sources" in args
    args = [a for a in args if a != "--sources"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    clashes = 0
    clashing = set()
    for library, sources in sorted(libraries(root).items()):
        owners = defaultdict(list)
        for path in sorted(sources):
            for name in file_scope_names(os.path.join(root, path)):
                owners[name].append(path)
        alone = owners.pop(ALONE, [])
        clashing.update(alone)
        for path in alone:
            clashes += 1
            if not list_sources:
                print(f"{library}: {path} defines a macro before an include, which holds only where it "
                      "comes first in a batch")
        aliases = defaultdict(list)
        for name in [n for n in owners if ALIAS in n]:
            aliases[name.split(ALIAS)[0]].append(name)
        for alias, definitions in aliases.items():
            paths = [p for d in definitions for p in owners.pop(d)]
            if len(definitions) > 1 or alias in owners:
                owners[alias] = sorted(owners[alias] + paths)
        for name, paths in sorted(owners.items()):
            if len(paths) > 1:
                clashes += 1
                clashing.update(paths)
                if not list_sources:
                    print(f"{library}: {name} in {', '.join(paths)}")
    if list_sources:
        print("\n".join(sorted(clashing)))
        return 0
    if clashes:
        print(f"check_file_scope_names: {clashes} names of file scope are not unique within their library or "
              "test program (rename them after what they are in their file)")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
