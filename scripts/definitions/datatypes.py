"""The data types of every target (".typ" files).

A definition number names the kind of a type and is the same in every file, so that a type of
one target maps onto the corresponding type of another when a model changes its target. Where a
target has several types of one kind, the first one in its file is the one a conversion picks.
"""

from defformat import DataType as T

EX, AP, ST, DT, BI, AU, SE, BO, OT, CO = ("Exact Numeric", "Approximate Numeric", "String", "Date and Time",
                                          "Binary", "Autonumber", "Set", "Boolean", "Others", "Computed By")

# Kinds of types (DefinitionID).
BIGINT, INTEGER, SMALLINT, TINYINT, MEDIUMINT = 1, 2, 3, 4, 5
DECIMAL, NUMBER = 6, 8
REAL, DOUBLE, FLOAT = 9, 10, 11
MONEY, SMALLMONEY = 12, 13
BOOLEAN, BIT = 14, 15
CHAR, VARCHAR, NCHAR, NVARCHAR, TEXT, NTEXT = 16, 17, 18, 19, 20, 21
DATE, TIME, TIMESTAMP, TIMESTAMPTZ, SMALLDATETIME, INTERVAL, YEAR, TIMETZ = 22, 23, 24, 25, 26, 27, 28, 46
BINARY, VARBINARY, BLOB = 29, 30, 31
UUID, XML, JSON, ENUM, SET = 32, 33, 34, 35, 36
SERIAL, BIGSERIAL, SMALLSERIAL = 37, 38, 39
ROWVERSION, COMPUTED, GEOMETRY, VARIANT, HIERARCHY = 40, 41, 42, 43, 44
DECLARED = 47

UNS = "[ %UNSIGNED][ %ZEROFILL]"


def dbindependent():
    return [
        T("BIGINT", EX, enable_auto=True, definition=BIGINT, synonyms="INT8"),
        T("INTEGER", EX, default=True, enable_auto=True, definition=INTEGER, synonyms="INT,INT4"),
        T("SMALLINT", EX, enable_auto=True, definition=SMALLINT, synonyms="INT2"),
        T("TINYINT", EX, enable_auto=True, definition=TINYINT),
        T("MEDIUMINT", EX, enable_auto=True, definition=MEDIUMINT),
        T("DECIMAL", EX, "DECIMAL[(%L[,%P])]", length=10, definition=DECIMAL, synonyms="DEC"),
        T("NUMERIC", EX, "NUMERIC[(%L[,%P])]", length=10, definition=DECIMAL),
        T("NUMBER", EX, "NUMBER[(%L[,%P])]", definition=NUMBER),
        T("MONEY", EX, definition=MONEY, synonyms="CURRENCY"),
        T("SMALLMONEY", EX, definition=SMALLMONEY),
        T("REAL", AP, definition=REAL, synonyms="FLOAT4"),
        T("DOUBLE PRECISION", AP, definition=DOUBLE, synonyms="DOUBLE,FLOAT8"),
        T("FLOAT", AP, "FLOAT[(%L)]", definition=FLOAT),
        T("CHAR", ST, "CHAR(%L)", length=10, definition=CHAR, synonyms="CHARACTER"),
        T("VARCHAR", ST, "VARCHAR(%L)", length=50, definition=VARCHAR, synonyms="VARCHAR2"),
        T("CHARACTER VARYING", ST, "CHARACTER VARYING(%L)", length=50, definition=VARCHAR),
        T("NCHAR", ST, "NCHAR(%L)", length=10, definition=NCHAR, synonyms="NATIONAL CHARACTER"),
        T("NVARCHAR", ST, "NVARCHAR(%L)", length=50, definition=NVARCHAR,
          synonyms="NATIONAL CHARACTER VARYING,NVARCHAR2"),
        T("CLOB", ST, "CLOB", definition=TEXT, synonyms="TEXT,LONGTEXT,MEMO"),
        T("NCLOB", ST, "NCLOB", definition=NTEXT, synonyms="NTEXT"),
        T("DATE", DT, definition=DATE),
        T("TIME", DT, "TIME[(%L)]", definition=TIME),
        T("TIME WITH TIME ZONE", DT, "TIME[(%L)] WITH TIME ZONE", definition=TIMETZ),
        T("TIMESTAMP", DT, "TIMESTAMP[(%L)]", definition=TIMESTAMP, synonyms="DATETIME"),
        T("TIMESTAMP WITH TIME ZONE", DT, "TIMESTAMP[(%L)] WITH TIME ZONE", definition=TIMESTAMPTZ),
        T("SMALLDATETIME", DT, definition=SMALLDATETIME),
        T("INTERVAL", DT, definition=INTERVAL),
        T("YEAR", DT, definition=YEAR),
        T("BINARY", BI, "BINARY(%L)", length=16, definition=BINARY),
        T("VARBINARY", BI, "VARBINARY(%L)", length=255, definition=VARBINARY),
        T("BLOB", BI, definition=BLOB, synonyms="BINARY LARGE OBJECT"),
        T("SERIAL", AU, "INTEGER", is_auto=True, fk="INTEGER", definition=SERIAL, synonyms="AUTONUMBER"),
        T("BIGSERIAL", AU, "BIGINT", is_auto=True, fk="BIGINT", definition=BIGSERIAL),
        T("SMALLSERIAL", AU, "SMALLINT", is_auto=True, fk="SMALLINT", definition=SMALLSERIAL),
        T("ENUM", SE, "ENUM(%ITEMS)", definition=ENUM),
        T("SET", SE, "SET(%ITEMS)", definition=SET),
        T("BOOLEAN", BO, definition=BOOLEAN, synonyms="BOOL"),
        T("BIT", BO, "BIT[(%L)]", definition=BIT),
        T("UUID", OT, definition=UUID, synonyms="GUID,UNIQUEIDENTIFIER"),
        T("XML", OT, definition=XML),
        T("JSON", OT, definition=JSON),
        T("ROWVERSION", OT, definition=ROWVERSION),
        T("GEOMETRY", OT, definition=GEOMETRY),
        T("COMPUTED", CO, "AS (%EXPRESSION)", definition=COMPUTED, synonyms="COMPUTEDFIELD"),
    ]


def sqlite():
    return [
        T("INTEGER", EX, default=True, enable_auto=True, definition=INTEGER, synonyms="INT,INT4"),
        T("BIGINT", EX, definition=BIGINT, synonyms="INT8"),
        T("SMALLINT", EX, definition=SMALLINT, synonyms="INT2"),
        T("TINYINT", EX, definition=TINYINT),
        T("MEDIUMINT", EX, definition=MEDIUMINT),
        T("NUMERIC", EX, "NUMERIC[(%L[,%P])]", definition=DECIMAL, synonyms="DEC"),
        T("DECIMAL", EX, "DECIMAL[(%L[,%P])]", definition=DECIMAL),
        T("REAL", AP, definition=DOUBLE, synonyms="FLOAT4"),
        T("DOUBLE", AP, definition=DOUBLE, synonyms="DOUBLE PRECISION,FLOAT8"),
        T("FLOAT", AP, definition=FLOAT),
        T("CHAR", ST, "CHAR(%L)", length=10, definition=CHAR, synonyms="CHARACTER"),
        T("VARCHAR", ST, "VARCHAR(%L)", length=50, definition=VARCHAR, synonyms="CHARACTER VARYING,VARCHAR2"),
        T("NCHAR", ST, "NCHAR(%L)", length=10, definition=NCHAR),
        T("NVARCHAR", ST, "NVARCHAR(%L)", length=50, definition=NVARCHAR),
        T("TEXT", ST, definition=TEXT, synonyms="NTEXT,MEMO,LONGTEXT"),
        T("CLOB", ST, definition=TEXT),
        T("DATE", DT, definition=DATE),
        T("TIME", DT, definition=TIME),
        T("DATETIME", DT, definition=TIMESTAMP),
        T("TIMESTAMP", DT, definition=TIMESTAMP),
        T("BLOB", BI, definition=BLOB, synonyms="BINARY,VARBINARY,IMAGE"),
        T("BOOLEAN", BO, definition=BOOLEAN, synonyms="BOOL,BIT"),
        # A declared type the list does not know, kept as written: its whole text names the affinity.
        T("DECLARED", OT, "%EXPRESSION", definition=DECLARED),
    ]


def postgresql(version):
    types = [
        T("BIGINT", EX, definition=BIGINT, synonyms="INT8"),
        T("INTEGER", EX, default=True, definition=INTEGER, synonyms="INT,INT4"),
        T("SMALLINT", EX, definition=SMALLINT, synonyms="INT2,TINYINT"),
        T("NUMERIC", EX, "NUMERIC[(%L[,%P])]", "[%ARRAYOPTIONS]", definition=DECIMAL, synonyms="DECIMAL,DEC"),
        T("MONEY", EX, definition=MONEY),
        T("REAL", AP, extra="[%ARRAYOPTIONS]", definition=REAL, synonyms="FLOAT4"),
        T("DOUBLE PRECISION", AP, extra="[%ARRAYOPTIONS]", definition=DOUBLE, synonyms="FLOAT8,DOUBLE"),
        T("FLOAT", AP, "FLOAT[(%L)]", "[%ARRAYOPTIONS]", definition=FLOAT),
        T("CHAR", ST, "CHAR(%L)", "[%ARRAYOPTIONS]", length=10, definition=CHAR,
          synonyms="CHARACTER,BPCHAR,NCHAR"),
        T("VARCHAR", ST, "VARCHAR(%L)", "[%ARRAYOPTIONS]", length=50, definition=VARCHAR,
          synonyms="NVARCHAR,VARCHAR2,NVARCHAR2"),
        # The server's catalog and its dumps spell it so; an importer reads two-word names only
        # when they are list names.
        T("CHARACTER VARYING", ST, "CHARACTER VARYING(%L)", "[%ARRAYOPTIONS]", length=50, definition=VARCHAR),
        T("TEXT", ST, extra="[%ARRAYOPTIONS]", definition=TEXT, synonyms="CLOB,NTEXT,NCLOB"),
        T("DATE", DT, extra="[%ARRAYOPTIONS]", definition=DATE),
        T("TIME", DT, "TIME[(%L)]", "[%ARRAYOPTIONS]", definition=TIME, synonyms="TIME WITHOUT TIME ZONE"),
        T("TIME WITH TIME ZONE", DT, "TIME[(%L)] WITH TIME ZONE", "[%ARRAYOPTIONS]", definition=TIMETZ,
          synonyms="TIMETZ"),
        T("TIMESTAMP", DT, "TIMESTAMP[(%L)]", "[%ARRAYOPTIONS]", definition=TIMESTAMP,
          synonyms="TIMESTAMP WITHOUT TIME ZONE,DATETIME"),
        T("TIMESTAMP WITH TIME ZONE", DT, "TIMESTAMP[(%L)] WITH TIME ZONE", "[%ARRAYOPTIONS]",
          definition=TIMESTAMPTZ, synonyms="TIMESTAMPTZ"),
        T("INTERVAL", DT, extra="[%ARRAYOPTIONS]", definition=INTERVAL),
        T("BYTEA", BI, extra="[%ARRAYOPTIONS]", definition=BLOB, synonyms="BLOB,IMAGE,LONGBLOB,VARBINARY,BINARY"),
    ]
    serials = [T("BIGSERIAL", AU, is_auto=True, fk="BIGINT", definition=BIGSERIAL, synonyms="SERIAL8")]
    if version >= 9:
        serials.append(T("SMALLSERIAL", AU, is_auto=True, fk="SMALLINT", definition=SMALLSERIAL, synonyms="SERIAL2"))
    # The last auto-number type is the one a column with the auto-number flag takes.
    serials.append(T("SERIAL", AU, is_auto=True, fk="INTEGER", definition=SERIAL, synonyms="SERIAL4"))
    types += serials
    types += [
        T("ENUM", SE, "ENUM(%ITEMS)", definition=ENUM, domain_only=True, as_type=True),
        T("BOOLEAN", BO, extra="[%ARRAYOPTIONS]", definition=BOOLEAN, synonyms="BOOL"),
        T("BIT", OT, "BIT[(%L)]", "[%ARRAYOPTIONS]", definition=BIT),
        T("BIT VARYING", OT, "BIT VARYING(%L)", "[%ARRAYOPTIONS]", length=8, synonyms="VARBIT"),
        T("UUID", OT, extra="[%ARRAYOPTIONS]", definition=UUID, synonyms="UNIQUEIDENTIFIER,GUID"),
        T("XML", OT, extra="[%ARRAYOPTIONS]", definition=XML),
    ]
    if version >= 9:
        types += [T("JSON", OT, extra="[%ARRAYOPTIONS]", definition=JSON), T("JSONB", OT, extra="[%ARRAYOPTIONS]")]
    types += [T(name, OT, extra="[%ARRAYOPTIONS]") for name in (
        "INET", "CIDR", "MACADDR", "POINT", "LINE", "LSEG", "BOX", "PATH", "POLYGON", "CIRCLE", "TSVECTOR",
        "TSQUERY", "OID")]
    return types


def mysql(version):
    types = [
        T("TINYINT", EX, "TINYINT[(%L)]", UNS, " AUTO_INCREMENT", enable_auto=True, definition=TINYINT),
        T("SMALLINT", EX, "SMALLINT[(%L)]", UNS, " AUTO_INCREMENT", enable_auto=True, definition=SMALLINT),
        T("MEDIUMINT", EX, "MEDIUMINT[(%L)]", UNS, " AUTO_INCREMENT", enable_auto=True, definition=MEDIUMINT),
        T("INT", EX, "INT[(%L)]", UNS, " AUTO_INCREMENT", default=True, enable_auto=True, definition=INTEGER,
          synonyms="INTEGER,INT4"),
        T("BIGINT", EX, "BIGINT[(%L)]", UNS, " AUTO_INCREMENT", enable_auto=True, definition=BIGINT, synonyms="INT8"),
        T("DECIMAL", EX, "DECIMAL[(%L[,%P])]", UNS, length=10, definition=DECIMAL, synonyms="NUMERIC,DEC,FIXED"),
        T("FLOAT", AP, "FLOAT[(%L,%P)]", UNS, definition=REAL, synonyms="FLOAT4"),
        T("DOUBLE", AP, "DOUBLE[(%L,%P)]", UNS, definition=DOUBLE, synonyms="DOUBLE PRECISION,REAL,FLOAT8"),
        T("CHAR", ST, "CHAR(%L)", "[ %CHARACTERSET]", length=10, max_length=255, definition=CHAR,
          synonyms="CHARACTER"),
        T("VARCHAR", ST, "VARCHAR(%L)", "[ %CHARACTERSET]", length=50, max_length=65535, definition=VARCHAR,
          synonyms="CHARACTER VARYING,VARCHAR2"),
        T("NCHAR", ST, "NCHAR(%L)", length=10, max_length=255, definition=NCHAR, synonyms="NATIONAL CHAR"),
        T("NVARCHAR", ST, "NVARCHAR(%L)", length=50, max_length=65535, definition=NVARCHAR,
          synonyms="NATIONAL VARCHAR,NVARCHAR2"),
        T("TEXT", ST, extra="[ %CHARACTERSET]", definition=TEXT, synonyms="CLOB,NTEXT"),
        T("TINYTEXT", ST, extra="[ %CHARACTERSET]", definition=TEXT),
        T("MEDIUMTEXT", ST, extra="[ %CHARACTERSET]", definition=TEXT),
        T("LONGTEXT", ST, extra="[ %CHARACTERSET]", definition=TEXT),
        T("DATETIME", DT, definition=TIMESTAMP),
        T("DATE", DT, definition=DATE),
        T("TIME", DT, definition=TIME),
        T("TIMESTAMP", DT, definition=TIMESTAMP),
        T("YEAR", DT, "YEAR[(%L)]", definition=YEAR),
        T("BINARY", BI, "BINARY(%L)", length=16, max_length=255, definition=BINARY),
        T("VARBINARY", BI, "VARBINARY(%L)", length=255, max_length=65535, definition=VARBINARY),
        T("BLOB", BI, definition=BLOB, synonyms="IMAGE,BYTEA"),
        T("TINYBLOB", BI, definition=BLOB),
        T("MEDIUMBLOB", BI, definition=BLOB),
        T("LONGBLOB", BI, definition=BLOB),
        T("ENUM", SE, "ENUM(%ITEMS)", "[ %CHARACTERSET]", definition=ENUM),
        T("SET", SE, "SET(%ITEMS)", "[ %CHARACTERSET]", definition=SET),
        T("BOOLEAN", BO, definition=BOOLEAN, synonyms="BOOL"),
    ]
    if version >= 5:
        types.append(T("BIT", OT, "BIT[(%L)]", definition=BIT))
        types.append(T("JSON", OT, definition=JSON))
    types += [T("GEOMETRY", OT, definition=GEOMETRY)] + [T(name, OT) for name in (
        "POINT", "LINESTRING", "POLYGON", "MULTIPOINT", "MULTILINESTRING", "MULTIPOLYGON", "GEOMETRYCOLLECTION")]
    return types


def mssqlserver(version):
    identity = " IDENTITY(%S,%I)"
    types = [
        T("BIGINT", EX, auto=identity, enable_auto=True, definition=BIGINT, synonyms="INT8"),
        T("INT", EX, auto=identity, default=True, enable_auto=True, definition=INTEGER, synonyms="INTEGER,INT4"),
        T("SMALLINT", EX, auto=identity, enable_auto=True, definition=SMALLINT),
        T("TINYINT", EX, auto=identity, enable_auto=True, definition=TINYINT),
        T("DECIMAL", EX, "DECIMAL[(%L[,%P])]", auto=identity, length=18, enable_auto=True, definition=DECIMAL,
          synonyms="DEC"),
        T("NUMERIC", EX, "NUMERIC[(%L[,%P])]", auto=identity, length=18, enable_auto=True, definition=DECIMAL),
        T("MONEY", EX, definition=MONEY),
        T("SMALLMONEY", EX, definition=SMALLMONEY),
        T("FLOAT", AP, "FLOAT[(%L)]", definition=DOUBLE, synonyms="DOUBLE PRECISION,DOUBLE,FLOAT8"),
        T("REAL", AP, definition=REAL, synonyms="FLOAT4"),
        T("CHAR", ST, "CHAR(%L)", length=10, max_length=8000, definition=CHAR, synonyms="CHARACTER"),
        T("VARCHAR", ST, "VARCHAR(%L)", length=50, max_length=8000, definition=VARCHAR,
          synonyms="CHARACTER VARYING,VARCHAR2"),
        T("NCHAR", ST, "NCHAR(%L)", length=10, max_length=4000, definition=NCHAR, synonyms="NATIONAL CHARACTER"),
        T("NVARCHAR", ST, "NVARCHAR(%L)", length=50, max_length=4000, definition=NVARCHAR,
          synonyms="NATIONAL CHARACTER VARYING,NVARCHAR2,SYSNAME"),
        T("TEXT", ST, definition=TEXT, synonyms="CLOB,LONGTEXT,MEMO"),
        T("NTEXT", ST, definition=NTEXT, synonyms="NCLOB"),
        T("DATETIME", DT, definition=TIMESTAMP),
        T("SMALLDATETIME", DT, definition=SMALLDATETIME),
    ]
    if version >= 2008:
        types += [
            T("DATE", DT, definition=DATE),
            T("TIME", DT, "TIME[(%L)]", definition=TIME),
            T("DATETIME2", DT, "DATETIME2[(%L)]", definition=TIMESTAMP),
            T("DATETIMEOFFSET", DT, "DATETIMEOFFSET[(%L)]", definition=TIMESTAMPTZ),
        ]
    types += [
        T("BINARY", BI, "BINARY(%L)", length=16, max_length=8000, definition=BINARY),
        T("VARBINARY", BI, "VARBINARY(%L)", length=255, max_length=8000, definition=VARBINARY),
        T("IMAGE", BI, definition=BLOB, synonyms="BLOB,LONGBLOB,BYTEA"),
        T("BIT", BO, definition=BOOLEAN, synonyms="BOOLEAN,BOOL"),
        T("UNIQUEIDENTIFIER", OT, definition=UUID, synonyms="UUID,GUID"),
        T("SQL_VARIANT", OT, definition=VARIANT),
        T("TIMESTAMP", OT, definition=ROWVERSION),
    ]
    if version >= 2005:
        types += [T("ROWVERSION", OT, definition=ROWVERSION),
                  T("XML", OT, "XML[(%EXPRESSION)]", definition=XML)]
    if version >= 2008:
        types += [T("HIERARCHYID", OT, definition=HIERARCHY), T("GEOMETRY", OT, definition=GEOMETRY),
                  T("GEOGRAPHY", OT)]
    # The list name the script importer gives a column "name AS (expression)".
    types.append(T("COMPUTEDFIELD", CO, "AS (%EXPRESSION)", definition=COMPUTED, synonyms="COMPUTED"))
    return types


def oracle(version):
    types = [
        T("NUMBER", EX, "NUMBER[(%L[,%P])]", definition=DECIMAL, synonyms="NUMERIC,DECIMAL,DEC"),
        T("INTEGER", EX, default=True, definition=INTEGER, synonyms="INT"),
        T("SMALLINT", EX, definition=SMALLINT),
        T("FLOAT", AP, "FLOAT[(%L)]", definition=FLOAT),
        T("REAL", AP, definition=REAL),
        T("DOUBLE PRECISION", AP, definition=DOUBLE, synonyms="DOUBLE"),
    ]
    if version >= 10:
        types += [T("BINARY_FLOAT", AP, definition=REAL), T("BINARY_DOUBLE", AP, definition=DOUBLE)]
    types += [
        T("CHAR", ST, "CHAR(%L)", length=10, max_length=2000, definition=CHAR, synonyms="CHARACTER"),
        T("VARCHAR2", ST, "VARCHAR2(%L)", length=50, max_length=4000, definition=VARCHAR,
          synonyms="VARCHAR,CHARACTER VARYING"),
        T("NCHAR", ST, "NCHAR(%L)", length=10, max_length=1000, definition=NCHAR),
        T("NVARCHAR2", ST, "NVARCHAR2(%L)", length=50, max_length=2000, definition=NVARCHAR, synonyms="NVARCHAR"),
        T("CLOB", ST, definition=TEXT, synonyms="TEXT,LONGTEXT,MEMO"),
        T("NCLOB", ST, definition=NTEXT, synonyms="NTEXT"),
        T("LONG", ST, definition=TEXT),
        T("DATE", DT, definition=DATE),
        T("TIMESTAMP", DT, "TIMESTAMP[(%L)]", definition=TIMESTAMP, synonyms="DATETIME"),
        T("TIMESTAMP WITH TIME ZONE", DT, "TIMESTAMP[(%L)] WITH TIME ZONE", definition=TIMESTAMPTZ),
        T("TIMESTAMP WITH LOCAL TIME ZONE", DT, "TIMESTAMP[(%L)] WITH LOCAL TIME ZONE"),
        T("INTERVAL YEAR TO MONTH", DT, "INTERVAL YEAR[(%L)] TO MONTH", definition=INTERVAL),
        T("INTERVAL DAY TO SECOND", DT, "INTERVAL DAY[(%L)] TO SECOND[(%P)]"),
        T("RAW", BI, "RAW(%L)", length=16, max_length=2000, definition=VARBINARY, synonyms="VARBINARY,BINARY"),
        T("BLOB", BI, definition=BLOB, synonyms="IMAGE,LONGBLOB,BYTEA"),
        T("LONG RAW", BI, definition=BLOB),
        T("BFILE", BI),
        T("ROWID", OT),
        T("UROWID", OT, "UROWID[(%L)]"),
        T("XMLTYPE", OT, definition=XML, synonyms="XML"),
    ]
    if version >= 11:
        types.append(T("VIRTUAL", CO, "GENERATED ALWAYS AS (%EXPRESSION) VIRTUAL", definition=COMPUTED))
    return types


def interbase(kind, version):
    """InterBase 6/7 and Firebird 1.5, dialect 3."""
    charset = "[ %CHARACTERSET]"
    types = [
        T("SMALLINT", EX, definition=SMALLINT),
        T("INTEGER", EX, default=True, definition=INTEGER, synonyms="INT"),
    ]
    if kind == "firebird":
        types.append(T("BIGINT", EX, definition=BIGINT, synonyms="INT64,QUAD"))
    types += [
        T("NUMERIC", EX, "NUMERIC[(%L[,%P])]", length=18, definition=DECIMAL,
          synonyms="QUAD" if kind == "interbase" else ""),
        T("DECIMAL", EX, "DECIMAL[(%L[,%P])]", length=18, definition=DECIMAL, synonyms="DEC"),
        T("FLOAT", AP, definition=REAL, synonyms="REAL"),
        T("DOUBLE PRECISION", AP, definition=DOUBLE, synonyms="DOUBLE"),
        T("CHAR", ST, "CHAR(%L)", charset, length=10, max_length=32767, definition=CHAR, synonyms="CHARACTER"),
        T("VARCHAR", ST, "VARCHAR(%L)", charset, length=50, max_length=32765, definition=VARCHAR,
          synonyms="CHARACTER VARYING,VARCHAR2"),
        T("NCHAR", ST, "NCHAR(%L)", length=10, max_length=32767, definition=NCHAR, synonyms="NATIONAL CHAR"),
        T("NCHAR VARYING", ST, "NCHAR VARYING(%L)", length=50, max_length=32765, definition=NVARCHAR,
          synonyms="NVARCHAR,NATIONAL CHAR VARYING"),
        # An optional part holding %SUBTYPE or %SEGMENTSIZE always counts as filled (it holds "%S" and
        # the seed is 1), so the sub-type is part of the type name and the segment size is left out.
        T("BLOB SUB_TYPE TEXT", ST, "BLOB SUB_TYPE TEXT", charset, definition=TEXT, synonyms="TEXT,CLOB,MEMO"),
        T("DATE", DT, definition=DATE),
        T("TIME", DT, definition=TIME),
        T("TIMESTAMP", DT, definition=TIMESTAMP, synonyms="DATETIME"),
        T("BLOB", BI, "BLOB SUB_TYPE BINARY", definition=BLOB, synonyms="IMAGE,BYTEA,LONGBLOB"),
    ]
    if kind == "interbase" and version >= 7:
        types.append(T("BOOLEAN", BO, definition=BOOLEAN))
    types.append(T("COMPUTED BY", CO, "COMPUTED BY (%EXPRESSION)", definition=COMPUTED))
    return types


def db2():
    identity = " GENERATED BY DEFAULT AS IDENTITY (START WITH %S, INCREMENT BY %I)"
    return [
        T("SMALLINT", EX, auto=identity, enable_auto=True, definition=SMALLINT),
        T("INTEGER", EX, auto=identity, default=True, enable_auto=True, definition=INTEGER, synonyms="INT"),
        T("BIGINT", EX, auto=identity, enable_auto=True, definition=BIGINT),
        T("DECIMAL", EX, "DECIMAL[(%L[,%P])]", auto=identity, length=10, enable_auto=True, definition=DECIMAL,
          synonyms="NUMERIC,DEC,NUM"),
        T("REAL", AP, definition=REAL),
        T("DOUBLE", AP, definition=DOUBLE, synonyms="DOUBLE PRECISION,FLOAT8"),
        T("FLOAT", AP, "FLOAT[(%L)]", definition=FLOAT),
        T("CHAR", ST, "CHAR(%L)", length=10, max_length=254, definition=CHAR, synonyms="CHARACTER"),
        T("VARCHAR", ST, "VARCHAR(%L)", length=50, max_length=32672, definition=VARCHAR,
          synonyms="CHARACTER VARYING,VARCHAR2"),
        T("GRAPHIC", ST, "GRAPHIC(%L)", length=10, max_length=127, definition=NCHAR, synonyms="NCHAR"),
        T("VARGRAPHIC", ST, "VARGRAPHIC(%L)", length=50, max_length=16336, definition=NVARCHAR,
          synonyms="NVARCHAR"),
        T("CLOB", ST, "CLOB[(%L)]", definition=TEXT, synonyms="TEXT,LONGTEXT,MEMO"),
        T("DBCLOB", ST, "DBCLOB[(%L)]", definition=NTEXT, synonyms="NTEXT,NCLOB"),
        T("LONG VARCHAR", ST, definition=TEXT),
        T("LONG VARGRAPHIC", ST, definition=NTEXT),
        T("DATE", DT, definition=DATE),
        T("TIME", DT, definition=TIME),
        T("TIMESTAMP", DT, definition=TIMESTAMP, synonyms="DATETIME"),
        T("CHAR FOR BIT DATA", BI, "CHAR(%L) FOR BIT DATA", length=16, max_length=254, definition=BINARY),
        T("VARCHAR FOR BIT DATA", BI, "VARCHAR(%L) FOR BIT DATA", length=255, max_length=32672,
          definition=VARBINARY),
        T("BLOB", BI, "BLOB[(%L)]", definition=BLOB, synonyms="IMAGE,LONGBLOB,BYTEA"),
        T("DATALINK", OT, "DATALINK[(%L)]"),
    ]


def msaccess(version):
    types = [
        T("TINYINT", EX, "BYTE", definition=TINYINT, synonyms="BYTE"),
        T("SMALLINT", EX, definition=SMALLINT, synonyms="SHORT,INTEGER2"),
        T("INTEGER", EX, default=True, definition=INTEGER, synonyms="INT,LONG,INTEGER4"),
    ]
    if version >= 2000:
        types.append(T("DECIMAL", EX, "DECIMAL[(%L[,%P])]", length=18, definition=DECIMAL, synonyms="NUMERIC,DEC"))
    types += [
        # Before DECIMAL came, the exact type with a fraction was the currency type.
        T("MONEY", EX, definition=MONEY,
          synonyms="CURRENCY" if version >= 2000 else "CURRENCY,NUMERIC,DECIMAL,DEC"),
        T("REAL", AP, definition=REAL, synonyms="SINGLE,FLOAT4,IEEESINGLE"),
        T("FLOAT", AP, definition=DOUBLE, synonyms="DOUBLE,FLOAT8,IEEEDOUBLE,NUMBER"),
        T("TEXT", ST, "TEXT(%L)", length=50, max_length=255, definition=VARCHAR,
          synonyms="NVARCHAR,CHARACTER VARYING,ALPHANUMERIC,STRING"),
        T("VARCHAR", ST, "VARCHAR(%L)", length=50, max_length=255, definition=VARCHAR),
    ]
    if version >= 2000:
        types.append(T("CHAR", ST, "CHAR(%L)", length=10, max_length=255, definition=CHAR, synonyms="CHARACTER,NCHAR"))
    types += [
        T("MEMO", ST, definition=TEXT, synonyms="LONGTEXT,LONGCHAR,NOTE,NTEXT,CLOB"),
        T("DATETIME", DT, definition=TIMESTAMP, synonyms="DATE,TIME,TIMESTAMP"),
        T("BINARY", BI, "BINARY(%L)", length=16, max_length=510, definition=BINARY, synonyms="VARBINARY"),
        T("LONGBINARY", BI, definition=BLOB, synonyms="IMAGE,OLEOBJECT,GENERAL,BLOB"),
        T("COUNTER", AU, auto="(%S,%I)", enable_auto=True, is_auto=True, fk="INTEGER", definition=SERIAL,
          synonyms="AUTOINCREMENT"),
        T("BOOLEAN", BO, "BIT", definition=BOOLEAN, synonyms="BIT,YESNO,LOGICAL,LOGICAL1"),
        T("UNIQUEIDENTIFIER", OT, definition=UUID, synonyms="GUID"),
    ]
    return types


def dbisam():
    return [
        T("SMALLINT", EX, definition=SMALLINT),
        T("WORD", EX),
        T("INTEGER", EX, default=True, definition=INTEGER, synonyms="INT"),
        T("LARGEINT", EX, definition=BIGINT, synonyms="BIGINT"),
        T("DECIMAL", EX, "DECIMAL[(%L[,%P])]", length=10, definition=DECIMAL, synonyms="NUMERIC,BCD"),
        T("MONEY", EX, definition=MONEY, synonyms="CURRENCY"),
        T("FLOAT", AP, definition=DOUBLE, synonyms="DOUBLE,REAL"),
        T("CHAR", ST, "CHAR(%L)", length=10, max_length=512, definition=CHAR, synonyms="CHARACTER"),
        T("VARCHAR", ST, "VARCHAR(%L)", length=50, max_length=512, definition=VARCHAR, synonyms="STRING"),
        T("MEMO", ST, definition=TEXT, synonyms="TEXT,CLOB,LONGTEXT"),
        T("DATE", DT, definition=DATE),
        T("TIME", DT, definition=TIME),
        T("TIMESTAMP", DT, definition=TIMESTAMP, synonyms="DATETIME"),
        T("BYTES", BI, "BYTES(%L)", length=16, max_length=512, definition=BINARY),
        T("VARBYTES", BI, "VARBYTES(%L)", length=16, max_length=512, definition=VARBINARY),
        T("BLOB", BI, definition=BLOB, synonyms="IMAGE,LONGBLOB"),
        T("GRAPHIC", BI, definition=BLOB),
        T("AUTOINC", AU, is_auto=True, fk="INTEGER", definition=SERIAL, synonyms="AUTOINCREMENT"),
        T("BOOLEAN", BO, definition=BOOLEAN, synonyms="BOOL,LOGICAL,BIT"),
        T("GUID", OT, definition=UUID, synonyms="UUID,UNIQUEIDENTIFIER"),
    ]


def paradox():
    return [
        T("SMALLINT", EX, definition=SMALLINT, synonyms="SHORT"),
        T("INTEGER", EX, default=True, definition=INTEGER, synonyms="INT,LONG"),
        T("DECIMAL", EX, "DECIMAL(%L,%P)", length=15, precision=2, definition=DECIMAL, synonyms="BCD,NUMERIC"),
        T("MONEY", EX, definition=MONEY, synonyms="CURRENCY"),
        T("FLOAT", AP, "FLOAT[(%L[,%P])]", definition=DOUBLE, synonyms="NUMBER,DOUBLE"),
        T("CHAR", ST, "CHAR(%L)", length=10, max_length=255, definition=CHAR, synonyms="CHARACTER"),
        T("VARCHAR", ST, "VARCHAR(%L)", length=20, max_length=255, definition=VARCHAR, synonyms="ALPHA"),
        T("TEXT", ST, "BLOB(%L,1)", length=1, max_length=240, definition=TEXT, synonyms="MEMO"),
        T("FMTMEMO", ST, "BLOB(%L,3)", length=1, max_length=240),
        T("DATE", DT, definition=DATE),
        T("TIME", DT, definition=TIME),
        T("DATETIME", DT, "TIMESTAMP", definition=TIMESTAMP, synonyms="TIMESTAMP"),
        T("BYTES", BI, "BYTES(%L)", length=16, max_length=255, definition=BINARY),
        T("BINARY", BI, "BLOB(%L,2)", length=1, max_length=240, definition=BLOB, synonyms="BLOB"),
        T("OLE", BI, "BLOB(%L,4)", length=1, max_length=240),
        T("IMAGE", BI, "BLOB(%L,5)", length=1, max_length=240, definition=BLOB, synonyms="GRAPHIC"),
        T("AUTOINC", AU, is_auto=True, fk="INTEGER", definition=SERIAL),
        T("BIT", BO, "BOOLEAN", definition=BOOLEAN, synonyms="BOOLEAN,LOGICAL"),
    ]


def xbase(kind):
    types = [
        T("NUMBER", EX, "NUMBER(%L,%P)", length=10, max_length=20, default=True, definition=DECIMAL,
          synonyms="NUMERIC,N,INTEGER,INT,SMALLINT,BIGINT"),
        T("FLOAT", AP, "FLOAT(%L,%P)", length=20, max_length=20, definition=DOUBLE, synonyms="F"),
        # The only character type: it stands for the varying ones too.
        T("CHARACTER", ST, "CHARACTER(%L)", length=10, max_length=254, definition=VARCHAR,
          synonyms="CHAR,C,VARCHAR,CHARACTER VARYING,VARCHAR2"),
        T("MEMO", ST, definition=TEXT, synonyms="M"),
        T("DATE", DT, definition=DATE, synonyms="D"),
        T("LOGICAL", BO, definition=BOOLEAN, synonyms="L,BOOLEAN"),
    ]
    if kind == "foxpro":
        # Visual FoxPro's date-time field.
        types.insert(5, T("DATETIME", DT, definition=TIMESTAMP, synonyms="T"))
    return types
