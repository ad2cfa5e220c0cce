#!/usr/bin/env python3
"""Writes the target definitions the program ships into definitions/ and checks them.

    scripts/definitions/generate.py          write the files
    scripts/definitions/generate.py --check  only check that the files are as written here

Every file of definitions/ but its dot files comes from here; edit these scripts, not the
files. The checks guard what the program's readers rely on: every key of every section, the
96 statement templates with only the placeholders their filler knows and balanced optional
groups, well-formed data-type lines and word lists.
"""

import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import datatypes  # noqa: E402
import defformat as f  # noqa: E402
import rules  # noqa: E402
import targets  # noqa: E402
import words  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "definitions")

# The systems the repository's own connection reaches (SQL Server and Oracle need ODBC drivers it
# does not configure).
REPOSITORY_DATABASES = ["evalrepository", "mysql5", "postgresql9", "firebird15"]

# Predefined comparison rules, one rule element line each.
COMPARISON_RULES = [
    ("Ignore tablespace clauses", r'\s+(USING\s+INDEX\s+)?TABLESPACE\s+("[^"]*"|\S+)', "", True),
    ("Ignore storage clauses", r"\s+STORAGE\s*\([^)]*\)", "", True),
    ("Ignore the PRIMARY filegroup", r"\s+ON\s+\[PRIMARY\]", "", True),
    ("Ignore the storage engine", r"\s*(ENGINE|TYPE)\s*=\s*\w+", "", True),
    ("Ignore the AUTO_INCREMENT counter", r"\s+AUTO_INCREMENT\s*=\s*\d+", "", True),
    ("Ignore the default character set", r"\s*DEFAULT\s+(CHARSET|CHARACTER\s+SET)\s*=?\s*\w+", "", True),
]

PLACEHOLDER = re.compile(r"%[A-Za-z_]+%")


def xml_escape(text):
    return text.replace("&", "&amp;").replace(">", "&gt;").replace("<", "&lt;").replace('"', "&quot;")


def comparison_rules_text():
    lines = []
    for name, find, replace, regex in COMPARISON_RULES:
        element = "".join(f"<{tag}>{xml_escape(value)}</{tag}>" for tag, value in (
            ("CRNAME", name), ("CRTTF", find), ("CRRT", replace), ("CRWW", "No"), ("CRCS", "No"),
            ("CRREGEX", "Yes" if regex else "No")))
        lines.append(element)
    return f.word_text(lines)


def word_file_names(family):
    if family == "generic":
        return "reservedwords.txt", "keywords.txt"
    return f"{family}_reservedwords.txt", f"{family}_keywords.txt"


def build():
    """All files: name -> text."""
    files = {}
    all_targets = targets.all_targets()
    families = set()
    for dbid, (values, types, family) in all_targets.items():
        reserved, keywords = word_file_names(family)
        values.setdefault("reservedwordsfile", reserved)
        values.setdefault("keywordsfile", keywords)
        files[f"{dbid}.def"] = f.def_text(f"Target definition: {values['dbmsname']}", values)
        files[f"{dbid}.typ"] = f.typ_text(types)
        families.add(family)
    for family in sorted(families):
        reserved_lines, keyword_lines = words.word_files(family)
        reserved, keywords = word_file_names(family)
        files[reserved] = f.word_text(reserved_lines)
        files[keywords] = f.word_text(keyword_lines)
    for dbid, (_, types, family) in all_targets.items():
        dcr = rules.datatype_rules(dbid, types, family, all_targets)
        if dcr:
            files[f"{dbid}.dcr"] = f.word_text([rules.DCR_HEADER] + dcr)
        fcr = rules.function_rules(dbid, family, all_targets)
        if fcr:
            files[f"{dbid}.fcr"] = f.word_text([rules.FCR_HEADER] + fcr)
    files["comparisonrules.txt"] = comparison_rules_text()
    files["repositorydatabases.txt"] = f.word_text(all_targets[d][0]["dbmsname"] for d in REPOSITORY_DATABASES)
    return files, all_targets


# --- checks ---------------------------------------------------------------------------------

def check_groups(text):
    """Optional groups in braces: balanced, not nested, each holding a placeholder."""
    problems = []
    depth, start = 0, 0
    for i, c in enumerate(text):
        if c == "{":
            if depth:
                problems.append("nested optional group")
            depth, start = depth + 1, i
        elif c == "}":
            if not depth:
                problems.append("'}' without '{'")
                continue
            depth -= 1
            if not PLACEHOLDER.search(text[start:i]):
                problems.append(f"optional group without placeholder: {text[start:i + 1]}")
    if depth:
        problems.append("'{' without '}'")
    return problems


def check_definition(dbid, values, types, files):
    problems = []
    for key in values:
        if key not in f.ALL_KEYS and key not in f.TEMPLATE_KEYS:
            problems.append(f"unknown key {key}")
    for key in f.BOOLEAN_KEYS:
        if values.get(key, "0") not in ("0", "1"):
            problems.append(f"{key} is not 0 or 1")
    for key in values:
        if key.startswith("max") and not values[key].isdigit():
            problems.append(f"{key} is not a number")
    if values.get("InternalTextFormat", "Mixed case") not in f.NAMING_CASES:
        problems.append("unknown naming case")
    if values.get("targettype", "SQL") not in f.TARGET_TYPES:
        problems.append("unknown target type")
    if values.get("simulateautonumber", "0") not in ("0", "1", "2", "3"):
        problems.append("simulateautonumber out of range")
    for name in (values["reservedwordsfile"], values["keywordsfile"], values.get("comparisonrulesfile",
                                                                                   "comparisonrules.txt")):
        if name not in files:
            problems.append(f"word list {name} missing")
    for key, value in values.items():
        if "\n" in value or "\r" in value:
            problems.append(f"{key} holds a line break")
        if value != value.strip():
            problems.append(f"{key} begins or ends with a blank, which the reader drops")
    for key in f.TEMPLATE_KEYS:
        text = values.get(key, "")
        known = f.FILLER[key]
        for placeholder in PLACEHOLDER.findall(text):
            if placeholder.lower() not in known:
                problems.append(f"{key}: placeholder {placeholder} unknown to its filler")
        problems += [f"{key}: {p}" for p in check_groups(text)]
    for key, known in (("autonumbertriggertemplate", f.AUTONUMBER_TRIGGER),
                       ("autonumberdefaulttemplate", f.SEQUENCE_NAMES)):
        for placeholder in PLACEHOLDER.findall(values.get(key, "")):
            if placeholder.lower() not in known:
                problems.append(f"{key}: placeholder {placeholder} unknown")
    if values.get("simulateautonumber", "0") in ("1", "2") and not values.get("autonumbertriggertemplate"):
        problems.append("trigger numbering without a trigger template")
    if values.get("simulateautonumber", "0") == "3" and not values.get("autonumberdefaulttemplate"):
        problems.append("sequence default numbering without a default template")
    problems += check_types(types)
    return [f"{dbid}: {p}" for p in problems]


def check_type_template(text):
    problems = []
    # "%S" and "%I" make an optional part count as filled, and the seed and increment are never 0.
    for part in re.findall(r"(?<!~)\[[^\[\]]*\]", text):
        if "%SUBTYPE" in part or "%SEGMENTSIZE" in part or "%ITEMS" in part:
            problems.append(f"optional part {part} is always kept")
    rest = text
    for placeholder in f.TYPE_PLACEHOLDERS:
        rest = rest.replace(placeholder, "")
    if "%" in rest:
        problems.append(f"unknown placeholder in {text}")
    depth = 0
    for i, c in enumerate(text):
        if c in "[]" and i and text[i - 1] == "~":
            continue
        depth += {"[": 1, "]": -1}.get(c, 0)
        if depth < 0:
            problems.append(f"']' without '[' in {text}")
            depth = 0
    if depth:
        problems.append(f"unclosed '[' in {text}")
    return problems


def check_types(types):
    problems = []
    names = [t.name.upper() for t in types]
    if len(set(names)) != len(names):
        problems.append("list names not unique")
    defaults = [t for t in types if t.fields[7] == "1"]
    if len(defaults) != 1:
        problems.append(f"{len(defaults)} default types")
    for t in types:
        if any(";" in field for field in t.fields):
            problems.append(f"{t.name}: a field holds ';'")
        if t.group not in f.TYPE_GROUPS:
            problems.append(f"{t.name}: unknown group {t.group}")
        for template in t.fields[1:4]:
            problems += [f"{t.name}: {p}" for p in check_type_template(template)]
        if t.fields[10] and t.fields[10].upper() not in names:
            problems.append(f"{t.name}: foreign-key type {t.fields[10]} unknown")
        phys = t.fields[1]
        if "%L" in phys and "[(%L" not in phys and "[%L" not in phys and t.fields[5] == "0":
            problems.append(f"{t.name}: length required but no default length")
        if t.group == "Set" and "%ITEMS" not in phys:
            problems.append(f"{t.name}: a set type without items")
    return problems


def check(files, all_targets):
    problems = []
    for dbid, (values, types, _) in all_targets.items():
        problems += check_definition(dbid, values, types, files)
    for name, text in files.items():
        if name.endswith((".dcr", ".fcr")):
            for line in text.split("\r\n")[1:-1]:
                fields = line.split(";")
                if fields[0] not in all_targets:
                    problems.append(f"{name}: unknown source {fields[0]}")
                dest_types = {t.name.upper() for t in all_targets[name[:-4]][1]}
                if name.endswith(".dcr") and fields[4].upper() not in dest_types:
                    problems.append(f"{name}: unknown destination type {fields[4]}")
        try:
            text.encode("ascii")
        except UnicodeEncodeError:
            problems.append(f"{name}: not plain ASCII")
    names = {v["dbmsname"] for v, _, _ in all_targets.values()}
    if len(names) != len(all_targets):
        problems.append("display names not unique")
    for name in names:
        if ";" in name or len(name) > 40:
            problems.append(f"display name {name} cannot stand in the target list")
    return problems


def main():
    files, all_targets = build()
    problems = check(files, all_targets)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    if "--check" in sys.argv:
        stale = []
        for name, text in files.items():
            path = os.path.join(OUT, name)
            if not os.path.exists(path) or open(path, "rb").read() != text.encode("ascii"):
                stale.append(name)
        extra = {name for name in os.listdir(OUT) if not name.startswith(".")} - set(files)
        if stale or extra:
            print("definitions/ differs from scripts/definitions: " + ", ".join(sorted(stale) + sorted(extra)),
                  file=sys.stderr)
            return 1
        return 0
    os.makedirs(OUT, exist_ok=True)
    for name in {name for name in os.listdir(OUT) if not name.startswith(".")} - set(files):
        os.remove(os.path.join(OUT, name))
    for name, text in sorted(files.items()):
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(text.encode("ascii"))
    print(f"{len(files)} files written to {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
