"""Conversion rules between targets (".dcr" and ".fcr" files of the destination target).

Types of the same kind map onto each other by their definition numbers; the data-type rules
cover what that cannot: a text, national text or binary column longer than the destination
allows becomes the destination's long type, and a decimal with more digits than the
destination keeps becomes its double-precision type. The function rules rewrite the
default-value functions that differ between the families.
"""

import datatypes as dt

DCR_HEADER = ("Source DBMS;Source data type;Source data type length range from;Source data type length range to;"
              "Target data type;Length conversion;Precision conversion")
FCR_HEADER = "Source DBMS;Source function;Target function"

# kind -> the kind a too long value of it becomes
OVERFLOW = {dt.CHAR: dt.TEXT, dt.VARCHAR: dt.TEXT, dt.NCHAR: dt.NTEXT, dt.NVARCHAR: dt.NTEXT,
            dt.BINARY: dt.BLOB, dt.VARBINARY: dt.BLOB, dt.DECIMAL: dt.DOUBLE}
# Digits an exact decimal may have, where the type file does not say.
DECIMAL_DIGITS = {"interbase": 18, "msaccess": 28, "db2": 31, "mssqlserver": 38, "oracle": 38, "mysql": 65,
                  "dbisam": 20, "localsql": 20}


def kind_of(t):
    return int(t.fields[13])


def first_of_kind(types, kind):
    return next((t for t in types if kind_of(t) == kind), None)


def max_length(t, family):
    if kind_of(t) == dt.DECIMAL:
        return DECIMAL_DIGITS.get(family, 0)
    return int(t.fields[11])


def takes_max(dbid, t):
    """SQL Server 2005 and later write the longest text and binary columns with the length MAX."""
    return (dbid.startswith("mssqlserver") and dbid != "mssqlserver2000" or dbid == "azure1") and \
        t.name in ("VARCHAR", "NVARCHAR", "VARBINARY")


def datatype_rules(dest_id, dest_types, dest_family, sources):
    lines = []
    for source_id, (_, source_types, source_family) in sources.items():
        if source_id == dest_id:
            continue
        for st in source_types:
            kind = kind_of(st)
            if kind not in OVERFLOW:
                continue
            dt_same = first_of_kind(dest_types, kind)
            if dt_same is None:
                continue
            limit = max_length(dt_same, dest_family)
            source_limit = max_length(st, source_family)
            if takes_max(source_id, st) and not takes_max(dest_id, dt_same):
                long_type = first_of_kind(dest_types, OVERFLOW[kind]) or first_of_kind(dest_types, dt.TEXT)
                if long_type is not None:
                    lines.append(f"{source_id};{st.name};MAX;;{long_type.name};0;")
            if limit <= 0 or 0 < source_limit <= limit:
                continue
            if takes_max(dest_id, dt_same):
                lines.append(f"{source_id};{st.name};{limit + 1};;{dt_same.name};MAX;")
                continue
            long_type = first_of_kind(dest_types, OVERFLOW[kind])
            if long_type is None and OVERFLOW[kind] == dt.NTEXT:
                long_type = first_of_kind(dest_types, dt.TEXT)
            if long_type is None:
                continue
            precision = "0" if kind == dt.DECIMAL else ""
            lines.append(f"{source_id};{st.name};{limit + 1};;{long_type.name};0;{precision}")
    return lines + unicode_text_rules(dest_types, dest_family, sources)


# The national character types of InterBase and Firebird hold ISO8859_1 only; the national
# types of the other systems hold Unicode, which a plain character column of a UTF8 database
# keeps. Rules without a length range come after the ones with a range.
LATIN1_NATIONAL = {"interbase": {dt.NCHAR: dt.CHAR, dt.NVARCHAR: dt.VARCHAR}}


def unicode_text_rules(dest_types, dest_family, sources):
    plain = LATIN1_NATIONAL.get(dest_family)
    if plain is None:
        return []
    lines = []
    for source_id, (_, source_types, source_family) in sources.items():
        if source_family == dest_family:
            continue
        for st in source_types:
            target = first_of_kind(dest_types, plain.get(kind_of(st), -1))
            if target is not None:
                lines.append(f"{source_id};{st.name};;;{target.name};;")
    return lines


# Spellings of the current date and time, and of a new unique identifier, per family: the ones
# a default value of that family may hold, the first being the one the family writes.
NOW = {
    "generic": ["CURRENT_TIMESTAMP"],
    "postgresql": ["now()", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "clock_timestamp()", "transaction_timestamp()"],
    "mysql": ["CURRENT_TIMESTAMP", "NOW()", "LOCALTIMESTAMP"],
    "mssqlserver": ["getdate()", "CURRENT_TIMESTAMP", "sysdatetime()"],
    "oracle": ["SYSDATE", "SYSTIMESTAMP", "CURRENT_TIMESTAMP"],
    "interbase": ["CURRENT_TIMESTAMP"],
    "db2": ["CURRENT TIMESTAMP", "CURRENT_TIMESTAMP"],
    "msaccess": ["Now()"],
    "sqlite": ["CURRENT_TIMESTAMP"],
    "dbisam": ["CURRENT_TIMESTAMP"],
}
NEW_ID = {
    "mssqlserver": ["newid()"],
    "oracle": ["sys_guid()"],
    "mysql": ["uuid()"],
    "postgresql": ["uuid_generate_v4()"],
}


def function_rules(dest_id, dest_family, sources):
    lines = []
    for source_id, (_, _, source_family) in sources.items():
        if source_id == dest_id or source_family == dest_family:
            continue
        for table in (NOW, NEW_ID):
            if source_family not in table or dest_family not in table:
                continue
            dest = table[dest_family][0]
            understood = {spelling.upper() for spelling in table[dest_family]}
            for source in table[source_family]:
                if source.upper() not in understood:
                    lines.append(f"{source_id};{source};{dest}")
    return lines
