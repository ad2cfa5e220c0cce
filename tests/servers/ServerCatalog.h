/*
 * Reads the system tables of a scratch database and turns what they hold into one flat list of
 * text lines, so that two databases are equal when their lists are. CatalogOf picks the queries by
 * the database's system, runs them through one helper that prefixes each row with its kind, and
 * returns the sorted whole. The queries blank or skip names the engine makes up itself, since
 * these can differ between a migrated and a freshly created database. Lines of different systems
 * have different fields, so only databases of the same system can be compared.
 */
#pragma once

// The catalog of a scratch database as sorted lines, for tests that compare two databases.

#include "tests/support/SqlServers.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace ServerCatalog {

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlSystem;

// Takes its list by value, so the caller's stays as it was. Duplicate lines are kept: a line found
// twice in one database and once in the other still makes them differ.
inline QStringList Sorted(QStringList Lines)
{
    std::sort(Lines.begin(), Lines.end());
    return Lines;
}

// Tables, columns, constraints, indexes and the other objects of the scratch database, as
// sorted lines. Positions and stored texts that a rename rewrites are left out.
inline QStringList CatalogOf(const ScratchDatabase& Db)
{
    QStringList lines;
    // Appends to lines, one line for each row; a query without rows adds nothing. Upper-casing the
    // row makes Orders and ORDERS equal, and likewise folds the case of defaults, comments and
    // bodies.
    const auto add = [&](const QString& Prefix, const QString& Sql) {
        for (const QString& row : Db.Query(Sql))
            lines.append(Prefix + u' ' + row.toUpper());
    };
    // There is no default case: a system added to SqlSystem needs its own queries here, or its
    // catalog is an empty list that equals any other empty one.
    switch (Db.System()) {
    case SqlSystem::SQLite: {
        const QString tables = u" FROM sqlite_master m JOIN %1 p WHERE m.type = 'table' AND m.name NOT LIKE "
                               u"'sqlite\\_%' ESCAPE '\\'"_s;
        add(u"object"_s,
            u"SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s);
        // The column's position, cid, is not selected, so a column appended by ALTER TABLE equals
        // one created in the middle. p.pk is 0 outside the primary key, else the place within it.
        add(u"column"_s, u"SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk"_s +
                             tables.arg(u"pragma_table_info(m.name)"_s));
        add(u"fk"_s, u"SELECT m.name, p.\"table\", p.\"from\", p.\"to\""_s +
                         tables.arg(u"pragma_foreign_key_list(m.name)"_s));
        // SQLite numbers the indexes it makes for constraints, as in sqlite_autoindex_Orders_1, so
        // their names are blanked and the columns identify them. A UNIQUE constraint on Note in
        // Orders gives the fields ORDERS, an empty name, 1 and NOTE.
        add(u"index"_s,
            u"SELECT m.name, CASE WHEN p.name LIKE 'sqlite\\_%' ESCAPE '\\' THEN '' ELSE p.name END, "
            u"p.\"unique\", (SELECT group_concat(name) FROM pragma_index_info(p.name))"_s +
                tables.arg(u"pragma_index_list(m.name)"_s));
        break;
    }
    case SqlSystem::PostgreSQL:
        // For a column typed by a domain, data_type shows the underlying type, and for an enum
        // only USER-DEFINED; the domain and udt fields tell which type it really is.
        add(u"column"_s,
            u"SELECT table_name, column_name, data_type, character_maximum_length, numeric_precision, "
            u"is_nullable, column_default, domain_schema, domain_name, udt_schema, udt_name FROM "
            u"information_schema.columns WHERE table_schema = 'public'"_s);
        // A primary key the model leaves unnamed is named by the server after its table.
        add(u"constraint"_s, u"SELECT conrelid::regclass::text, CASE WHEN contype = 'p' THEN '' ELSE conname "
                             u"END, pg_get_constraintdef(oid) FROM pg_constraint WHERE connamespace = "
                             u"'public'::regnamespace"_s);
        // The index of a primary key bears the constraint's name, which is blanked above, so it is
        // skipped here; the constraint line already holds its columns.
        add(u"index"_s,
            u"SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' AND indexname "
            u"NOT IN (SELECT conname FROM pg_constraint WHERE contype = 'p')"_s);
        add(u"view"_s, u"SELECT viewname, definition FROM pg_views WHERE schemaname = 'public'"_s);
        // Internal triggers are those the server makes to enforce constraints such as foreign
        // keys.
        add(u"trigger"_s, u"SELECT tgname, tgrelid::regclass::text, pg_get_triggerdef(oid) FROM pg_trigger "
                          u"WHERE NOT tgisinternal"_s);
        // Only the definition is read, not the last value: a migrated sequence that has given out
        // numbers must still equal a fresh one.
        add(u"sequence"_s,
            u"SELECT sequencename, increment_by, start_value FROM pg_sequences WHERE schemaname = "
            u"'public'"_s);
        add(u"domain"_s, u"SELECT domain_schema, domain_name, data_type, character_maximum_length, "
                         u"numeric_precision, domain_default FROM information_schema.domains WHERE "
                         u"domain_schema NOT IN ('pg_catalog', 'information_schema')"_s);
        // contypid is 0 for a table's constraint, so the join to pg_type leaves just those of
        // domains.
        add(u"domain check"_s,
            u"SELECT t.typnamespace::regnamespace::text, t.typname, "
            u"pg_get_constraintdef(c.oid) FROM pg_constraint c JOIN pg_type t ON t.oid = "
            u"c.contypid WHERE t.typnamespace::regnamespace::text NOT IN ('pg_catalog', 'information_schema')"_s);
        add(u"enum"_s,
            u"SELECT t.typnamespace::regnamespace::text, t.typname, string_agg(e.enumlabel, ',' "
            u"ORDER BY e.enumsortorder) FROM pg_enum e JOIN pg_type t ON t.oid = e.enumtypid GROUP "
            u"BY 1, 2"_s);
        add(u"rule"_s, u"SELECT rulename, definition FROM pg_rules WHERE schemaname = 'public'"_s);
        // objsubid is 0 for a comment on the table itself, else the column's number. The left join
        // keeps the table's comment, with an empty column name. The classoid test is needed
        // because an oid is unique only within its own catalog.
        add(u"comment"_s,
            u"SELECT c.relname, COALESCE(a.attname, ''), d.description FROM pg_description d JOIN pg_class c "
            u"ON c.oid = d.objoid AND d.classoid = 'pg_class'::regclass LEFT JOIN pg_attribute a ON "
            u"a.attrelid = c.oid AND a.attnum = d.objsubid AND d.objsubid > 0 WHERE c.relnamespace = "
            u"'public'::regnamespace"_s);
        // A trigger's definition only names its function; a changed body shows up here.
        add(u"function"_s,
            u"SELECT proname, prosrc FROM pg_proc WHERE pronamespace = 'public'::regnamespace"_s);
        break;
    case SqlSystem::MariaDB:
        // column_type includes the length, so varchar(20) and varchar(40) differ.
        add(u"column"_s, u"SELECT table_name, column_name, column_type, is_nullable, column_default FROM "
                         u"information_schema.columns WHERE table_schema = DATABASE()"_s);
        // Every primary key in MariaDB is named PRIMARY, so the join must match the table too, or
        // the key columns of different tables would mix. The left join keeps checks, which have no
        // key columns.
        add(u"constraint"_s,
            u"SELECT t.table_name, t.constraint_type, t.constraint_name, GROUP_CONCAT(k.column_name "
            u"ORDER BY k.ordinal_position), MAX(k.referenced_table_name) FROM "
            u"information_schema.table_constraints t LEFT JOIN information_schema.key_column_usage "
            u"k ON k.constraint_schema = t.constraint_schema AND k.table_name = t.table_name AND "
            u"k.constraint_name = t.constraint_name WHERE t.constraint_schema = DATABASE() GROUP BY "
            u"t.table_name, t.constraint_type, t.constraint_name"_s);
        add(u"check"_s,
            u"SELECT table_name, constraint_name, check_clause FROM information_schema.check_constraints "
            u"WHERE constraint_schema = DATABASE()"_s);
        // statistics has a row per indexed column; joining them by seq_in_index makes an index on
        // (A, B) differ from one on (B, A).
        add(u"index"_s,
            u"SELECT table_name, index_name, non_unique, GROUP_CONCAT(column_name ORDER BY seq_in_index) "
            u"FROM information_schema.statistics WHERE table_schema = DATABASE() GROUP BY table_name, "
            u"index_name, non_unique"_s);
        add(u"view"_s, u"SELECT table_name FROM information_schema.views WHERE table_schema = DATABASE()"_s);
        add(u"trigger"_s, u"SELECT trigger_name, event_object_table, action_statement FROM "
                          u"information_schema.triggers WHERE trigger_schema = DATABASE()"_s);
        add(u"comment"_s, u"SELECT table_name, '', table_comment FROM information_schema.tables WHERE "
                          u"table_schema = DATABASE() AND table_comment <> '' UNION ALL SELECT table_name, "
                          u"column_name, column_comment FROM information_schema.columns WHERE table_schema = "
                          u"DATABASE() AND column_comment <> ''"_s);
        add(u"routine"_s,
            u"SELECT routine_name FROM information_schema.routines WHERE routine_schema = DATABASE()"_s);
        break;
    case SqlSystem::Firebird:
        // A column declared without a domain gets an implicit one with a numbered RDB$ name, which
        // is blanked. RDB$NULL_FLAG may be null for a nullable column, so null counts as 0.
        add(u"column"_s,
            u"SELECT TRIM(r.RDB$RELATION_NAME), TRIM(r.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
            u"f.RDB$FIELD_LENGTH, COALESCE(f.RDB$FIELD_PRECISION, 0), COALESCE(r.RDB$NULL_FLAG, 0), "
            u"CASE WHEN r.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN '' ELSE TRIM(r.RDB$FIELD_SOURCE) "
            u"END, CAST(COALESCE(r.RDB$DEFAULT_SOURCE, '') AS VARCHAR(200)) FROM RDB$RELATION_FIELDS r "
            u"JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE JOIN RDB$RELATIONS t ON "
            u"t.RDB$RELATION_NAME = r.RDB$RELATION_NAME WHERE t.RDB$SYSTEM_FLAG = 0;"_s);
        // INTEG_ and a number is the engine's name for an unnamed constraint, and the number
        // depends on what was created before. NOT NULL is left out since the column line carries
        // it.
        add(u"constraint"_s, u"SELECT TRIM(c.RDB$RELATION_NAME), TRIM(c.RDB$CONSTRAINT_TYPE), "
                             u"CASE WHEN c.RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_' THEN '' ELSE "
                             u"TRIM(c.RDB$CONSTRAINT_NAME) END FROM RDB$RELATION_CONSTRAINTS c WHERE "
                             u"c.RDB$CONSTRAINT_TYPE <> 'NOT NULL';"_s);
        // A check's text is kept in the source of the insert trigger the engine made for it.
        add(u"check"_s,
            u"SELECT TRIM(c.RDB$RELATION_NAME), CASE WHEN c.RDB$CONSTRAINT_NAME STARTING WITH "
            u"'INTEG_' THEN '' ELSE TRIM(c.RDB$CONSTRAINT_NAME) END, CAST(t.RDB$TRIGGER_SOURCE AS "
            u"VARCHAR(2000)) FROM RDB$RELATION_CONSTRAINTS c JOIN RDB$CHECK_CONSTRAINTS k ON "
            u"k.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME JOIN RDB$TRIGGERS t ON "
            u"t.RDB$TRIGGER_NAME = k.RDB$TRIGGER_NAME WHERE c.RDB$CONSTRAINT_TYPE = 'CHECK' AND "
            u"t.RDB$TRIGGER_TYPE = 1;"_s);
        // One line per indexed column. Indexes behind unnamed keys have RDB$ names, blanked for
        // the same reason as INTEG_ ones.
        add(u"index"_s,
            u"SELECT TRIM(i.RDB$RELATION_NAME), CASE WHEN i.RDB$INDEX_NAME STARTING WITH 'RDB$' THEN '' "
            u"ELSE TRIM(i.RDB$INDEX_NAME) END, COALESCE(i.RDB$UNIQUE_FLAG, 0), TRIM(s.RDB$FIELD_NAME) "
            u"FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            u"WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0;"_s);
        add(u"object"_s, u"SELECT CASE WHEN RDB$VIEW_BLR IS NULL THEN 'TABLE' ELSE 'VIEW' END, "
                         u"TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0;"_s);
        add(u"generator"_s, u"SELECT TRIM(RDB$GENERATOR_NAME), COALESCE(RDB$GENERATOR_INCREMENT, 1) FROM "
                            u"RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0;"_s);
        // The CHECK_ triggers are the engine's own, made for check constraints, which the check
        // lines cover.
        add(u"trigger"_s,
            u"SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE "
            u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$TRIGGER_NAME NOT STARTING WITH 'CHECK_';"_s);
        add(u"procedure"_s,
            u"SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) "
            u"= 0;"_s);
        // Implicit RDB$ domains are skipped, as the column lines already give their type.
        add(u"domain"_s, u"SELECT TRIM(RDB$FIELD_NAME), RDB$FIELD_TYPE, COALESCE(RDB$FIELD_PRECISION, 0), "
                         u"CAST(COALESCE(RDB$VALIDATION_SOURCE, '') AS VARCHAR(200)) FROM RDB$FIELDS WHERE "
                         u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$';"_s);
        break;
    }
    // The queries set no row order, so the lists can be compared line by line only once sorted.
    return Sorted(lines);
}

} // namespace ServerCatalog
