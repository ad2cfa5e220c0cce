// Create and drop scripts generated from the shipped definitions, run with the database systems'
// own clients: the create script builds exactly the model, the drop script leaves nothing.

#include "ddl/zGenerateDatabase.h"

#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "model/zDefinitionFiles.h"
#include "model/zSLDatatypes.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/zImportDatabase.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/GenerateTestSupport.h"
#include "tests/ddl/RichModel.h"
#include "tests/servers/ChinookModel.h"
#include "tests/support/SqlServers.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using TarvikTest::ScratchDatabase;
using TarvikTest::SqlRunResult;
using TarvikTest::SqlSystem;

namespace {

// One run of the test suite: the database system that executes the scripts, and the definitions
// target they are generated for. Several targets may share a system, so postgresql9 and
// postgresql83 are both proved on the same PostgreSQL.
struct TProofTarget
{
    SqlSystem System;
    // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* Target;
};

// Used to put a whole script into a failure message, so that a failed comparison shows the SQL
// that led to it.
QString Text(const QString& File)
{
    return QString::fromUtf8(TarvikTest::ReadBytes(File));
}

// ---- Comparable forms

// A type as the comparison sees it: upper case, single blanks, none around brackets and commas,
// the system's own spellings replaced by the ones the definitions write.
QString CanonicalType(SqlSystem System, const QString& Type)
{
    // Upper case comes first because the patterns below are written in upper case and anchored.
    // With the bracket rule after it, "numeric (10, 2)" becomes "NUMERIC(10,2)".
    QString t = Type.toUpper().simplified();
    static const QRegularExpression blanks(u"\\s*([(),])\\s*"_s);
    t.replace(blanks, u"\\1"_s);
    // One rewriting rule. Rules run in the order of their list and each sees the result of those
    // before it, so a new rule has to be placed with its neighbours in mind.
    struct Spelling
    {
        const char* Pattern;
        const char* Replacement;
    };
    // The catalog query reads types through format_type, which gives the long names such as
    // "character varying(20)", while a model may hold the short aliases. Both are brought to one
    // form here; BIT without a length means one bit.
    static const QList<Spelling> postgresql = {{"^CHARACTER VARYING", "VARCHAR"},
                                               {"^CHARACTER\\(", "CHAR("},
                                               {"^BPCHAR", "CHAR"},
                                               {" WITHOUT TIME ZONE$", ""},
                                               {"^TIMESTAMPTZ", "TIMESTAMP WITH TIME ZONE"},
                                               {"^TIMETZ", "TIME WITH TIME ZONE"},
                                               {"^INT4$", "INTEGER"},
                                               {"^INT8$", "BIGINT"},
                                               {"^INT2$", "SMALLINT"},
                                               {"^FLOAT$", "DOUBLE PRECISION"},
                                               {"^FLOAT8$", "DOUBLE PRECISION"},
                                               {"^FLOAT4$", "REAL"},
                                               {"^BOOL$", "BOOLEAN"},
                                               {"^VARBIT", "BIT VARYING"},
                                               {"^BIT$", "BIT(1)"}};
    // The order matters here: NUMERIC first turns into DECIMAL, and only then do the rules for a
    // missing precision or scale apply. NUMERIC ends as DECIMAL(10,0), and NUMERIC(8) goes through
    // DECIMAL(8) to DECIMAL(8,0). JSON is an alias of LONGTEXT in MariaDB, so the catalog reports
    // the latter.
    static const QList<Spelling> mariadb = {// Display widths of integers are the server's, not the model's.
                                            {"^(TINYINT|SMALLINT|MEDIUMINT|INT|BIGINT)\\(\\d+\\)", "\\1"},
                                            {"^INTEGER", "INT"},
                                            {"^BOOLEAN$", "TINYINT"},
                                            {"^BOOL$", "TINYINT"},
                                            {"^NUMERIC", "DECIMAL"},
                                            {"^DECIMAL$", "DECIMAL(10,0)"},
                                            {"^DECIMAL\\((\\d+)\\)$", "DECIMAL(\\1,0)"},
                                            {"^REAL", "DOUBLE"},
                                            {"^DOUBLE PRECISION", "DOUBLE"},
                                            {"^NCHAR", "CHAR"},
                                            {"^NVARCHAR", "VARCHAR"},
                                            {"^YEAR\\(4\\)$", "YEAR"},
                                            {"^BIT$", "BIT(1)"},
                                            {"^JSON$", "LONGTEXT"}};
    // NCHAR VARYING has to stand before NCHAR, otherwise NCHAR VARYING(20) would become CHAR
    // VARYING(20) and match nothing. The last rule adds the scale that the catalog always reports:
    // NUMERIC(12) becomes NUMERIC(12,0).
    static const QList<Spelling> firebird = {
        {"^NCHAR VARYING", "VARCHAR"}, {"^NCHAR", "CHAR"},
        {"^INT$", "INTEGER"},          {"^DECIMAL$", "DECIMAL(9,0)"},
        {"^NUMERIC$", "NUMERIC(9,0)"}, {"^(NUMERIC|DECIMAL)\\((\\d+)\\)$", "\\1(\\2,0)"}};
    using TCompiled = QList<std::pair<QRegularExpression, QString>>;
    // Turns the literal rules into compiled expressions, keeping their order.
    const auto compile = [](const QList<Spelling>& Spellings) {
        TCompiled compiled;
        for (const Spelling& s : Spellings)
            compiled.append(
                {QRegularExpression(QString::fromLatin1(s.Pattern)), QString::fromLatin1(s.Replacement)});
        return compiled;
    };
    // Static, so the expressions are compiled once, at the first call. SQLite has no entry:
    // value() then gives an empty list, and its types are only brought to upper case and freed of
    // extra blanks.
    static const QMap<SqlSystem, TCompiled> spellings = {{SqlSystem::PostgreSQL, compile(postgresql)},
                                                         {SqlSystem::MariaDB, compile(mariadb)},
                                                         {SqlSystem::Firebird, compile(firebird)}};
    for (const auto& [pattern, replacement] : spellings.value(System))
        t.replace(pattern, replacement);
    return t;
}

// A default as the comparison sees it: no brackets around it, no casts, no "DEFAULT".
QString CanonicalDefault(const QString& Value)
{
    // The steps build on each other: the keyword goes first, then a cast at the end, then the
    // brackets, since a value like (0)::numeric only ends with a bracket once its cast is gone.
    QString v = Value.trimmed();
    // The prefix is the keyword with its blank, eight characters. Firebird keeps the keyword in
    // the default's source text, so it arrives here as "DEFAULT 0".
    if (v.startsWith(u"DEFAULT "_s, Qt::CaseInsensitive))
        v = v.mid(8).trimmed();
    // An explicit default of NULL means the same as no default. Both give an empty string, for
    // which the callers write no DEFAULT part.
    if (v.compare(u"NULL"_s, Qt::CaseInsensitive) == 0)
        return {};
    // Matches lower case type names only, as PostgreSQL prints them, so it has to run before the
    // text is turned to upper case at the end. 'new'::character varying becomes 'new'.
    static const QRegularExpression cast(u"::[a-z ]+(\\(\\d+(,\\d+)?\\))?$"_s);
    v.remove(cast);
    // Removes nested pairs one by one: ((0)) becomes (0), then 0.
    while (v.startsWith(u'(') && v.endsWith(u')'))
        v = v.mid(1, v.size() - 2).trimmed();
    // A number as its shortest spelling: 0.00 is 0.
    static const QRegularExpression fraction(u"^(-?\\d+)(\\.\\d*?)0*$"_s);
    // The middle group is lazy, so the trailing zeros fall outside it: 1.50 splits into 1 and .5
    // and gives 1.5, while 0.00 leaves a bare point, which is dropped. A whole number such as 10
    // has no point, does not match and keeps its zero.
    const QRegularExpressionMatch number = fraction.match(v);
    if (number.hasMatch())
        v = number.captured(1) + (number.captured(2) == u"."_s ? QString() : number.captured(2));
    // Keywords come back in different case, current_timestamp against CURRENT_TIMESTAMP for
    // instance, so the comparison of defaults ignores case.
    return v.toUpper();
}

// "RESTRICT" and "NO ACTION" differ only in when the check runs; systems name the default
// either way.
QString CanonicalAction(const QString& Action)
{
    // Both the expected and the found foreign keys pass through here by way of ForeignKeyLine, so
    // the comparison cannot tell RESTRICT, NO ACTION and a missing action apart. CASCADE, SET NULL
    // and SET DEFAULT stay as they are.
    const QString a = Action.trimmed().toUpper();
    if (a.isEmpty() || a == u"NONE"_s || a == u"NO ACTION"_s || a == u"RESTRICT"_s)
        return u"RESTRICT"_s;
    return a;
}

// ---- What a model should give

QStringList Sorted(QStringList List)
{
    // Takes its list by value, so a caller can pass a constant or a temporary one. Sorting both
    // sides the same way frees the comparison from the order in which the model or the catalog
    // yields its objects.
    List.sort();
    return List;
}

// Systems fold unquoted names differently, PostgreSQL to lower and Firebird to upper case, so
// names are compared in upper case on both sides.
QString Upper(const QString& Text)
{
    return Text.toUpper();
}

// Keeps the order of the attributes, because a key on (A,B) is not the same as one on (B,A). The
// separator is a bare comma, as in the lists the catalog readers put together.
QString Joined(const QList<TCRVAttribute*>& Attributes)
{
    QStringList names;
    for (const TCRVAttribute* a : Attributes)
        names.append(Upper(a->GetName()));
    return names.join(u',');
}

// The lines of the catalog form: "T PRIMARY KEY (A,B)", "T UNIQUE (A)", "T INDEX I (A) UNIQUE",
// "T FOREIGN KEY (A) P (B) ON DELETE x ON UPDATE y".
QString KeyLine(const QString& Table, const QString& Kind, const QString& Columns)
{
    // Holds no constraint name, so names of primary keys and unique constraints are not part of
    // the comparison.
    return Table + u' ' + Kind + u" ("_s + Columns + u')';
}

// Unlike a key, an index is compared by its name too. A unique index thus stays distinct from a
// unique constraint on the same columns.
QString IndexLine(const QString& Table, const QString& Name, const QString& Columns, bool Unique)
{
    return Table + u" INDEX "_s + Name + u" ("_s + Columns + u')' + (Unique ? u" UNIQUE"_s : QString());
}

// The actions are made canonical here rather than by the callers. An example is "ORDERS FOREIGN
// KEY (CUSTOMERID) CUSTOMER (CUSTOMERID) ON DELETE SET NULL ON UPDATE CASCADE".
QString ForeignKeyLine(const QString& Table, const QString& Columns, const QString& Parent,
                       const QString& ParentColumns, const QString& OnDelete, const QString& OnUpdate)
{
    return Table + u" FOREIGN KEY ("_s + Columns + u") "_s + Parent + u" ("_s + ParentColumns +
           u") ON DELETE "_s + CanonicalAction(OnDelete) + u" ON UPDATE "_s + CanonicalAction(OnUpdate);
}

// The tables of the model with their columns, keys, indexes and foreign keys, in the form of
// CatalogOf.
QStringList ExpectedCatalog(SqlSystem System, const TCRVDataDictionary& Model)
{
    // Each line built here must read, character by character, like the one a catalog reader builds
    // for the same object. A change to the form of a line therefore has to be made on both sides.
    QStringList lines;
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        const QString table = Upper(entity->GetName());
        lines.append(table + u" TABLE"_s);
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* a = entity->GetAttribute(i);
            // Has the same form as ColumnLine, for example "ORDERS.TOTAL NUMERIC(10,2) NOT NULL
            // DEFAULT 0", and must be kept in step with it.
            QString line = table + u'.' + Upper(a->GetName()) + u' ' +
                           CanonicalType(System, a->GetDataType()->GetPhysicalTypeName());
            // A key column is expected to be NOT NULL even when the model does not mark it so,
            // because being in a primary key already demands it.
            if (a->IsNotNull() || a->IsPrimaryKey())
                line += u" NOT NULL"_s;
            const QString value = CanonicalDefault(a->GetDefaultValue());
            if (!value.isEmpty())
                line += u" DEFAULT "_s + value;
            lines.append(line);
        }
        QList<TCRVAttribute*> key;
        entity->GetPrimaryKeyAttributes(key);
        // A table without a primary key gives no line, just as the catalog has no constraint to
        // report.
        if (!key.isEmpty())
            lines.append(KeyLine(table, u"PRIMARY KEY"_s, Joined(key)));
        for (int i = 0; i < entity->Constraints.Count(); ++i) {
            TCRVConstraint* c = entity->GetConstraint(i);
            // Other kinds of constraint have no line in the catalog form and are left out here.
            // Check constraints are tried by inserting bad rows in the test of the rich model.
            if (c->ConstraintType != ctUnique)
                continue;
            QList<TCRVAttribute*> columns;
            c->GetAttributeIDs().GetAttributes(columns);
            lines.append(KeyLine(table, u"UNIQUE"_s, Joined(columns)));
        }
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            // The columns are taken in index order, which is part of what is compared.
            TCRVIndex* index = entity->GetIndex(i);
            QStringList columns;
            for (int c = 0; c < index->ColumnCount(); ++c)
                columns.append(Upper(index->GetColumn(c)->GetName()));
            lines.append(IndexLine(table, Upper(index->GetName()), columns.join(u','),
                                   index->IndexType.compare(u"UNIQUE"_s, Qt::CaseInsensitive) == 0));
        }
    }
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    for (TCRVRelationship* r : relationships) {
        // The two lists have to run in parallel, the first foreign key column belonging to the
        // first parent column. They are compared as two separate texts, so a different pairing
        // shows up as a different order.
        QList<TCRVAttribute*> parentKey;
        QList<TCRVAttribute*> foreignKey;
        r->GetParentKeyAttributes(parentKey);
        r->GetForeignKeyAttributes(foreignKey);
        // The line begins with the child, the table that carries the constraint. The rules are
        // used as indexes into the table of action names.
        lines.append(ForeignKeyLine(Upper(r->GetChildEntity()->GetName()), Joined(foreignKey),
                                    Upper(r->GetParentEntity()->GetName()), Joined(parentKey),
                                    QString(ReferentialActionNames[r->DeleteRule]),
                                    QString(ReferentialActionNames[r->UpdateRule])));
    }
    return Sorted(lines);
}

// ---- What the database holds

// Rows "owner|kind|name|position|column" gathered into "owner kind name (columns)" per name.
QMap<QString, QString> ColumnLists(const QStringList& Rows, QMap<QString, QString>* Owners = nullptr)
{
    // The inner map is keyed by the position as a number, so rows may come in any order and
    // position 10 sorts after 9. The outer key is the object's name alone, which requires names
    // unique within the whole database, as index names are in SQLite and Firebird.
    QMap<QString, QMap<int, QString>> columns;
    for (const QString& row : Rows) {
        const QStringList f = row.split(u'|');
        columns[f.at(2)].insert(f.at(3).toInt(), f.at(4));
        // Written again for every column of an object. This does no harm, as all rows of one name
        // carry the same owner and kind.
        if (Owners)
            Owners->insert(f.at(2), f.at(0) + u'|' + f.at(1));
    }
    QMap<QString, QString> lists;
    // The values of a map come in ascending order of their keys, so the columns are joined by
    // position.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        lists.insert(it.key(), QStringList(it.value().values()).join(u','));
    return lists;
}

// The catalog side's counterpart of the column lines in ExpectedCatalog. Type and default go
// through the same canonical functions as there, so the readers pass the server's raw texts.
QString ColumnLine(SqlSystem System, const QString& Table, const QString& Column, const QString& Type,
                   bool NotNull, const QString& Default)
{
    QString line = Table + u'.' + Column + u' ' + CanonicalType(System, Type);
    if (NotNull)
        line += u" NOT NULL"_s;
    const QString value = CanonicalDefault(Default);
    if (!value.isEmpty())
        line += u" DEFAULT "_s + value;
    return line;
}

QStringList PostgreSQLCatalog(const ScratchDatabase& Db)
{
    // Reads the schema public only, in four steps: tables, columns, constraints, and the indexes
    // that no constraint owns. The lines are returned unsorted, as CatalogOf sorts them.
    QStringList lines;
    // Relation kind r means ordinary tables, so views and sequences stay out.
    for (const QString& t : Db.Query(u"SELECT upper(relname) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                     u"c.relnamespace WHERE n.nspname = 'public' AND c.relkind = 'r'"_s))
        lines.append(t + u" TABLE"_s);
    // A column of a domain is reported with the domain's base type and length, and takes over the
    // domain's NOT NULL and default where it has none of its own. Positive attribute numbers leave
    // out the system columns, and dropped columns remain in pg_attribute until filtered.
    for (const QString& row : Db.Query(
             u"SELECT upper(c.relname), upper(a.attname), CASE WHEN t.typtype = 'd' THEN "
             u"format_type(t.typbasetype, t.typtypmod) ELSE format_type(a.atttypid, a.atttypmod) END, "
             u"a.attnotnull OR coalesce(t.typnotnull, false), coalesce(pg_get_expr(d.adbin, d.adrelid), "
             u"t.typdefault, '') FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace "
             u"n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid LEFT JOIN pg_attrdef d ON "
             u"d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE n.nspname = 'public' AND c.relkind = 'r' "
             u"AND a.attnum > 0 AND NOT a.attisdropped"_s)) {
        // The fields are table, column, type, not null as t or f, and default.
        QStringList f = row.split(u'|');
        // A serial column is an integer numbered by a sequence of its own.
        static const QMap<QString, QString> serials = {
            {u"integer"_s, u"SERIAL"_s}, {u"bigint"_s, u"BIGSERIAL"_s}, {u"smallint"_s, u"SMALLSERIAL"_s}};
        // The name PostgreSQL gives the sequence behind a serial column. The names arrive in upper
        // case and are lowered again: for table ALLTYPES and column C05 the default reads
        // nextval('alltypes_c05_seq'::regclass).
        const QString ownSequence =
            u"nextval('"_s + f.at(0).toLower() + u'_' + f.at(1).toLower() + u"_seq'::regclass)"_s;
        // Type, NOT NULL and default must all fit, so an integer column drawing on some other
        // sequence keeps its default. NOT NULL and the default are cleared because both come with
        // the word SERIAL and are not separate properties of the column.
        if (serials.contains(f.at(2)) && f.at(3) == u"t"_s && f.at(4) == ownSequence)
            f = QStringList{f.at(0), f.at(1), serials.value(f.at(2)), u"f"_s, QString()};
        lines.append(
            ColumnLine(SqlSystem::PostgreSQL, f.at(0), f.at(1), f.at(2), f.at(3) == u"t"_s, f.at(4)));
    }
    // A template: %1 takes the column with the action's code, once for deletes and once for
    // updates. Rows of primary and unique keys hold no such code and give an empty text.
    const QString actions = u"CASE %1 WHEN 'a' THEN 'NO ACTION' WHEN 'r' THEN 'RESTRICT' WHEN 'c' THEN "
                            u"'CASCADE' WHEN 'n' THEN 'SET NULL' WHEN 'd' THEN 'SET DEFAULT' ELSE '' END"_s;
    // Constraints store their columns as an array of attribute numbers. WITH ORDINALITY keeps each
    // one's place in the array, so the names are listed in key order and not in table order. %1 is
    // the array and %2 the table its numbers refer to, child or parent.
    const QString keyColumns = u"(SELECT string_agg(upper(a.attname), ',' ORDER BY k.o) FROM unnest(c.%1) "
                               u"WITH ORDINALITY k(n, o) JOIN pg_attribute a ON a.attrelid = c.%2 AND "
                               u"a.attnum = k.n)"_s;
    // The parent's fields are wrapped in coalesce because primary and unique keys have no parent
    // and would otherwise give NULL.
    for (const QString& row : Db.Query(
             u"SELECT upper(cl.relname), c.contype, "_s + keyColumns.arg(u"conkey"_s, u"conrelid"_s) +
             u", coalesce(upper(p.relname), ''), coalesce("_s + keyColumns.arg(u"confkey"_s, u"confrelid"_s) +
             u", ''), "_s + actions.arg(u"c.confdeltype"_s) + u", "_s + actions.arg(u"c.confupdtype"_s) +
             u" FROM pg_constraint c JOIN pg_class cl ON cl.oid = c.conrelid JOIN pg_namespace n ON n.oid = "
             u"cl.relnamespace LEFT JOIN pg_class p ON p.oid = c.confrelid WHERE n.nspname = 'public' AND "
             u"c.contype IN ('p', 'u', 'f')"_s)) {
        // The fields are table, kind of constraint, columns, parent, parent's columns, delete
        // action and update action; the last four matter for foreign keys only.
        const QStringList f = row.split(u'|');
        if (f.at(1) == u"f"_s)
            lines.append(ForeignKeyLine(f.at(0), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6)));
        else
            lines.append(KeyLine(f.at(0), f.at(1) == u"p"_s ? u"PRIMARY KEY"_s : u"UNIQUE"_s, f.at(2)));
    }
    // PostgreSQL backs primary and unique keys with indexes of its own. Those are already reported
    // as constraints, so every index that a constraint refers to is excluded.
    const QString indexes =
        u"SELECT upper(t.relname), upper(i.relname), x.indisunique, (SELECT string_agg(upper(a.attname), ',' "
        u"ORDER BY k.o) FROM unnest(x.indkey) WITH ORDINALITY k(n, o) JOIN pg_attribute a ON a.attrelid = "
        u"x.indrelid AND a.attnum = k.n) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN "
        u"pg_class t ON t.oid = x.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = "
        u"'public' AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid)"_s;
    for (const QString& row : Db.Query(indexes)) {
        const QStringList f = row.split(u'|');
        lines.append(IndexLine(f.at(0), f.at(1), f.at(3), f.at(2) == u"t"_s));
    }
    return lines;
}

QStringList MariaDBCatalog(const ScratchDatabase& Db)
{
    // Each query is limited to DATABASE(), the scratch database of the connection. Constraints
    // have to be read before the indexes, since their names decide which indexes are reported.
    QStringList lines;
    for (const QString& t : Db.Query(u"SELECT upper(table_name) FROM information_schema.tables WHERE "
                                     u"table_schema = DATABASE() AND table_type = 'BASE TABLE'"_s))
        lines.append(t + u" TABLE"_s);
    // column_type holds the full type with length and attributes. The join to the tables keeps the
    // columns of views out.
    for (const QString& row :
         Db.Query(u"SELECT upper(c.table_name), upper(c.column_name), c.column_type, c.is_nullable, "
                  u"coalesce(c.column_default, '') FROM information_schema.columns c JOIN "
                  u"information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = "
                  u"c.table_name WHERE c.table_schema = DATABASE() AND t.table_type = 'BASE TABLE'"_s)) {
        const QStringList f = row.split(u'|');
        // A default reported as the word NULL is taken as none by CanonicalDefault, so nullable
        // columns without a default compare equal to the model.
        lines.append(ColumnLine(SqlSystem::MariaDB, f.at(0), f.at(1), f.at(2), f.at(3) == u"NO"_s, f.at(4)));
    }
    // Pairs of table and name, because MariaDB requires index names to be unique only within their
    // table.
    QSet<QString> constraintNames;
    // Grouping gives one row per constraint, with its columns joined in key order. The parent's
    // name and the rules are the same in every row of a group, so max() merely picks that value;
    // for keys without a parent it gives NULL, which becomes an empty text.
    for (const QString& row :
         Db.Query(u"SELECT upper(c.table_name), c.constraint_type, upper(c.constraint_name), "
                  u"group_concat(upper(k.column_name) ORDER BY k.ordinal_position), "
                  u"coalesce(upper(max(k.referenced_table_name)), ''), "
                  u"coalesce(group_concat(upper(k.referenced_column_name) ORDER BY k.ordinal_position), ''), "
                  u"coalesce(max(r.delete_rule), ''), coalesce(max(r.update_rule), '') FROM "
                  u"information_schema.table_constraints c JOIN information_schema.key_column_usage k ON "
                  u"k.constraint_schema = c.constraint_schema AND k.table_name = c.table_name AND "
                  u"k.constraint_name = c.constraint_name LEFT JOIN "
                  u"information_schema.referential_constraints r ON r.constraint_schema = "
                  u"c.constraint_schema AND r.table_name = c.table_name AND r.constraint_name = "
                  u"c.constraint_name WHERE c.table_schema = DATABASE() AND c.constraint_type IN ('PRIMARY "
                  u"KEY', 'UNIQUE', 'FOREIGN KEY') GROUP BY c.table_name, c.constraint_type, "
                  u"c.constraint_name"_s)) {
        // The fields are table, kind, name, columns, parent, parent's columns, delete rule and
        // update rule. The kind already reads PRIMARY KEY or UNIQUE and goes into the line
        // unchanged.
        const QStringList f = row.split(u'|');
        constraintNames.insert(f.at(0) + u'|' + f.at(2));
        if (f.at(1) == u"FOREIGN KEY"_s)
            lines.append(ForeignKeyLine(f.at(0), f.at(3), f.at(4), f.at(5), f.at(6), f.at(7)));
        else
            lines.append(KeyLine(f.at(0), f.at(1), f.at(3)));
    }
    // The indexes behind keys and foreign keys carry the constraints' names.
    const QString indexes = u"SELECT upper(table_name), upper(index_name), min(non_unique), "
                            u"group_concat(upper(column_name) ORDER BY seq_in_index) FROM "
                            u"information_schema.statistics WHERE table_schema = DATABASE() AND index_name "
                            u"<> 'PRIMARY' GROUP BY table_name, index_name"_s;
    for (const QString& row : Db.Query(indexes)) {
        const QStringList f = row.split(u'|');
        // An index named like a constraint of the same table only serves that constraint and has
        // no line in the expected catalog. A non_unique of 0 marks a unique index.
        if (!constraintNames.contains(f.at(0) + u'|' + f.at(1)))
            lines.append(IndexLine(f.at(0), f.at(1), f.at(3), f.at(2) == u"0"_s));
    }
    return lines;
}

// Turns the numeric description of a field in Firebird's system tables back into the type as SQL
// writes it. The caller passes five fields, so only the indexes 0 to 4 may be read.
QString FirebirdType(const QStringList& F)
{
    // Type, sub-type, precision, scale, character length, segment length.
    const int type = F.at(0).toInt();
    const int subType = F.at(1).toInt();
    const QString precision = F.at(2);
    // Firebird stores the scale as a negative power of ten: -2 stands for two decimals.
    const int scale = -F.at(3).toInt();
    const QString length = F.at(4);
    // Exact decimals are stored as integers and differ from them only by the sub-type, so this
    // test has to come before the switch. Type 8 with sub-type 1, precision 9 and scale -2 gives
    // NUMERIC(9,2); without it the column would pass for an INTEGER.
    if ((type == 7 || type == 8 || type == 16) && subType > 0)
        return (subType == 1 ? u"NUMERIC("_s : u"DECIMAL("_s) + precision + u',' + QString::number(scale) +
               u')';
    // The type numbers are those of RDB$FIELD_TYPE. Lengths of CHAR and VARCHAR come from the
    // character length, not the length in bytes, which grows with the character set.
    switch (type) {
    case 7:
        return u"SMALLINT"_s;
    case 8:
        return u"INTEGER"_s;
    case 16:
        return u"BIGINT"_s;
    case 10:
        return u"FLOAT"_s;
    case 27:
        return u"DOUBLE PRECISION"_s;
    case 14:
        return u"CHAR("_s + length + u')';
    case 37:
        return u"VARCHAR("_s + length + u')';
    case 12:
        return u"DATE"_s;
    case 13:
        return u"TIME"_s;
    case 35:
        return u"TIMESTAMP"_s;
    case 23:
        return u"BOOLEAN"_s;
    case 261:
        return subType == 1 ? u"BLOB SUB_TYPE TEXT"_s : u"BLOB SUB_TYPE BINARY"_s;
    }
    // A type not handled above keeps its number in the text, so a failed comparison shows which
    // case to add.
    return u"TYPE "_s + F.at(0);
}

QStringList FirebirdCatalog(const ScratchDatabase& Db)
{
    // Names need no upper() here, since Firebird stores unquoted names in upper case, but they do
    // need TRIM because the system columns are padded. As in the other readers, the order of the
    // lines is left to CatalogOf.
    QStringList lines;
    for (const QString& t :
         Db.Query(u"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = "
                  u"0 AND RDB$VIEW_BLR IS NULL"_s))
        lines.append(t + u" TABLE"_s);
    // Fields: table, column, the type's five numbers, nullability, default, computing expression.
    for (const QString& row :
         Db.Query(u"SELECT TRIM(r.RDB$RELATION_NAME), TRIM(r.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                  u"COALESCE(f.RDB$FIELD_SUB_TYPE, 0), COALESCE(f.RDB$FIELD_PRECISION, 0), "
                  u"COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(f.RDB$CHARACTER_LENGTH, 0), "
                  u"COALESCE(r.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), COALESCE(CAST(r.RDB$DEFAULT_SOURCE AS "
                  u"VARCHAR(200)), CAST(f.RDB$DEFAULT_SOURCE AS VARCHAR(200)), ''), "
                  u"COALESCE(CAST(f.RDB$COMPUTED_SOURCE AS VARCHAR(200)), '') FROM RDB$RELATION_FIELDS r "
                  u"JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE JOIN RDB$RELATIONS t ON "
                  u"t.RDB$RELATION_NAME = r.RDB$RELATION_NAME WHERE t.RDB$SYSTEM_FLAG = 0 AND t.RDB$VIEW_BLR "
                  u"IS NULL"_s)) {
        // Every column refers to an entry in RDB$FIELDS, whether it uses a declared domain or not,
        // so a domain's type, NOT NULL and default are found by the same join. Fields 2 to 6
        // describe the type, 7 is the null flag, 8 the default and 9 the computing expression.
        const QStringList f = row.split(u'|');
        // A computed column is described by its expression instead of the type Firebird derived
        // for it.
        const QString type = f.at(9).isEmpty() ? FirebirdType(f.mid(2, 5)) : u"COMPUTED BY "_s + f.at(9);
        lines.append(ColumnLine(SqlSystem::Firebird, f.at(0), f.at(1), type, f.at(7) == u"1"_s, f.at(8)));
    }
    // The segments of every index: table, kind, index, position, column.
    QMap<QString, QString> owners;
    // Firebird backs primary, unique and foreign keys with indexes, so this single map holds the
    // columns of all of them. The kind is the constraint's type, or INDEX or UNIQUE INDEX where no
    // constraint owns the index.
    const QMap<QString, QString> columns = ColumnLists(
        Db.Query(u"SELECT TRIM(i.RDB$RELATION_NAME), COALESCE(TRIM(c.RDB$CONSTRAINT_TYPE), CASE WHEN "
                 u"i.RDB$UNIQUE_FLAG = 1 THEN 'UNIQUE INDEX' ELSE 'INDEX' END), TRIM(i.RDB$INDEX_NAME), "
                 u"s.RDB$FIELD_POSITION, TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s "
                 u"ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME LEFT JOIN RDB$RELATION_CONSTRAINTS c ON "
                 u"c.RDB$INDEX_NAME = i.RDB$INDEX_NAME WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0"_s),
        &owners);
    // Foreign key: referenced index, actions.
    QMap<QString, QStringList> references;
    // Keyed by the name of the foreign key's own index. The value is the whole row: own index,
    // referenced index, parent table, delete rule, update rule.
    for (const QString& row :
         Db.Query(u"SELECT TRIM(i.RDB$INDEX_NAME), TRIM(i.RDB$FOREIGN_KEY), TRIM(p.RDB$RELATION_NAME), "
                  u"TRIM(r.RDB$DELETE_RULE), TRIM(r.RDB$UPDATE_RULE) FROM RDB$RELATION_CONSTRAINTS c JOIN "
                  u"RDB$INDICES i ON i.RDB$INDEX_NAME = c.RDB$INDEX_NAME JOIN RDB$INDICES p ON "
                  u"p.RDB$INDEX_NAME = i.RDB$FOREIGN_KEY JOIN RDB$REF_CONSTRAINTS r ON r.RDB$CONSTRAINT_NAME "
                  u"= c.RDB$CONSTRAINT_NAME WHERE c.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"_s))
        references.insert(row.section(u'|', 0, 0), row.split(u'|'));
    // Walks all indexes by name; the kind recorded with the owner decides which form of line each
    // one gets.
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        const QString table = it.value().section(u'|', 0, 0);
        const QString kind = it.value().section(u'|', 1, 1);
        const QString list = columns.value(it.key());
        if (kind == u"FOREIGN KEY"_s) {
            // The parent's columns are found in the same map under the name of the referenced
            // index. value() gives an empty text where an entry is missing, so a gap appears as a
            // difference in the comparison and does not stop the run.
            const QStringList r = references.value(it.key());
            lines.append(
                ForeignKeyLine(table, list, r.value(2), columns.value(r.value(1)), r.value(3), r.value(4)));
        } else if (kind == u"PRIMARY KEY"_s || kind == u"UNIQUE"_s) {
            lines.append(KeyLine(table, kind, list));
        } else {
            lines.append(IndexLine(table, it.key(), list, kind == u"UNIQUE INDEX"_s));
        }
    }
    return lines;
}

QStringList SQLiteCatalog(const ScratchDatabase& Db)
{
    QStringList lines;
    // The tail shared by the queries below. It already contains the WHERE, so a query must put its
    // other sources before it and can add only conditions or an ORDER BY after it. The underscore
    // is escaped because LIKE would otherwise take it for any character.
    const QString tables =
        u"sqlite_master m WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s;
    for (const QString& t : Db.Query(u"SELECT upper(m.name) FROM "_s + tables))
        lines.append(t + u" TABLE"_s);
    // For each table, the key columns by their place in the key.
    QMap<QString, QMap<int, QString>> keys;
    const QStringList columnRows =
        Db.Query(u"SELECT upper(m.name), upper(p.name), p.type, p.\"notnull\", "
                 u"coalesce(p.dflt_value, ''), p.pk FROM pragma_table_info(m.name) p, "_s +
                 tables);
    // A pass of its own, because the next loop has to know the size of a table's whole key before
    // it can judge a single column. The pk field is 0 outside the key and otherwise the place in
    // it, counted from 1.
    for (const QString& row : columnRows) {
        const QStringList f = row.split(u'|');
        if (f.at(5) != u"0"_s)
            keys[f.at(0)].insert(f.at(5).toInt(), f.at(1));
    }
    for (const QString& row : columnRows) {
        const QStringList f = row.split(u'|');
        // A key column is not null only when declared so, or as the table's row id: a key of one
        // column of type INTEGER.
        const bool rowId = keys.value(f.at(0)).size() == 1 && f.at(5) == u"1"_s &&
                           f.at(2).compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0;
        lines.append(
            ColumnLine(SqlSystem::SQLite, f.at(0), f.at(1), f.at(2), f.at(3) == u"1"_s || rowId, f.at(4)));
    }
    // Tables without a key never got an entry in this map, so they give no line.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        lines.append(KeyLine(it.key(), u"PRIMARY KEY"_s, QStringList(it.value().values()).join(u',')));
    QMap<QString, QString> owners;
    // Kind is the index's origin followed by its unique flag: u1 for a unique constraint, c0 or c1
    // for an index made by CREATE INDEX.
    const QMap<QString, QString> columns = ColumnLists(
        Db.Query(
            u"SELECT upper(m.name), l.origin || l.\"unique\", upper(l.name), i.seqno, upper(i.name) FROM "
            u"pragma_index_list(m.name) l, pragma_index_info(l.name) i, "_s +
            tables),
        &owners);
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        const QString table = it.value().section(u'|', 0, 0);
        const QString kind = it.value().section(u'|', 1, 1);
        // Indexes of origin pk match neither branch, as the primary keys have been reported from
        // the table information above.
        if (kind.startsWith(u"u"_s))
            lines.append(KeyLine(table, u"UNIQUE"_s, columns.value(it.key())));
        else if (kind.startsWith(u"c"_s))
            lines.append(IndexLine(table, it.key(), columns.value(it.key()), kind.endsWith(u"1"_s)));
    }
    // Foreign keys: one row per column pair, grouped by their number within the table.
    QMap<QString, QStringList> foreignKeys;
    // The order by f.seq matters: the columns are appended as the rows arrive, and both lists must
    // follow the order of the key. The parent's column is NULL when the foreign key does not name
    // it, and becomes an empty text.
    for (const QString& row : Db.Query(u"SELECT upper(m.name), f.id, upper(f.\"table\"), upper(f.\"from\"), "
                                       u"upper(coalesce(f.\"to\", '')), f.on_delete, f.on_update FROM "
                                       u"pragma_foreign_key_list(m.name) f, "_s +
                                       tables + u" ORDER BY 1, 2, f.seq"_s)) {
        const QStringList f = row.split(u'|');
        // Refers to the entry itself, which is created empty at the first row of a foreign key.
        // Its parts are child, parent, child columns, parent columns, delete action and update
        // action; later rows only extend the two column lists.
        QStringList& key = foreignKeys[f.at(0) + u'|' + f.at(1)];
        if (key.isEmpty())
            key = {f.at(0), f.at(2), QString(), QString(), f.at(5), f.at(6)};
        key[2] += (key[2].isEmpty() ? QString() : u","_s) + f.at(3);
        key[3] += (key[3].isEmpty() ? QString() : u","_s) + f.at(4);
    }
    for (const QStringList& k : foreignKeys)
        lines.append(ForeignKeyLine(k.at(0), k.at(2), k.at(1), k.at(3), k.at(4), k.at(5)));
    return lines;
}

// The tables of the database, in the form of ExpectedCatalog.
QStringList CatalogOf(const ScratchDatabase& Db)
{
    // A new database system needs a reader here, a query in ObjectsOf and, where it spells types
    // differently, a list in CanonicalType.
    switch (Db.System()) {
    case SqlSystem::SQLite:
        return Sorted(SQLiteCatalog(Db));
    case SqlSystem::PostgreSQL:
        return Sorted(PostgreSQLCatalog(Db));
    case SqlSystem::MariaDB:
        return Sorted(MariaDBCatalog(Db));
    case SqlSystem::Firebird:
        return Sorted(FirebirdCatalog(Db));
    }
    return {};
}

// Every object a user made in the database, as "kind name": what a drop script must remove.
QStringList ObjectsOf(const ScratchDatabase& Db)
{
    // Broader than CatalogOf, covering views, code and other objects, but by kind and name only.
    // The queries sort by their single column, so two calls on the same state give equal lists.
    switch (Db.System()) {
    case SqlSystem::SQLite:
        return Db.Query(u"SELECT type || ' ' || upper(name) FROM sqlite_master WHERE name NOT LIKE "
                        u"'sqlite\\_%' ESCAPE '\\' ORDER BY 1"_s);
    case SqlSystem::PostgreSQL:
        // Looks beyond the schema public, so a schema left behind is noticed as well. Indexes are
        // not listed, as they vanish with their tables. Of the types only domains and enumerations
        // count, because PostgreSQL also keeps a row type for each table.
        return Db.Query(
            u"SELECT kind || ' ' || name FROM (SELECT c.relkind::text AS kind, upper(n.nspname || '.' || "
            u"c.relname) AS name FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
            u"n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%' AND "
            u"c.relkind IN ('r', 'v', 'm', 'S', 'f', 'p') UNION ALL SELECT 'function', upper(n.nspname || "
            u"'.' || p.proname) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname "
            u"NOT IN ('pg_catalog', 'information_schema') UNION ALL SELECT 'type ' || t.typtype::text, "
            u"upper(n.nspname || '.' || t.typname) FROM pg_type t JOIN pg_namespace n ON n.oid = "
            u"t.typnamespace WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT "
            u"LIKE 'pg\\_toast%' AND t.typtype IN ('d', 'e') UNION ALL SELECT 'schema', upper(nspname) FROM "
            u"pg_namespace WHERE nspname NOT IN ('pg_catalog', 'information_schema', 'public') AND nspname "
            u"NOT LIKE 'pg\\_%') o ORDER BY 1"_s);
    case SqlSystem::MariaDB:
        // The kinds are the server's own words, such as BASE TABLE, VIEW or PROCEDURE, and the
        // expected lists have to use them.
        return Db.Query(
            u"SELECT concat(table_type, ' ', upper(table_name)) FROM information_schema.tables WHERE "
            u"table_schema = DATABASE() UNION ALL SELECT concat(routine_type, ' ', upper(routine_name)) FROM "
            u"information_schema.routines WHERE routine_schema = DATABASE() UNION ALL SELECT concat('TRIGGER "
            u"', upper(trigger_name)) FROM information_schema.triggers WHERE trigger_schema = DATABASE() "
            u"ORDER BY 1"_s);
    case SqlSystem::Firebird:
        // Domains whose names start with RDB$ are the ones Firebird creates itself for columns
        // without a declared domain, so they are left out.
        return Db.Query(u"SELECT TRIM(kind) || ' ' || name FROM (SELECT CASE WHEN RDB$VIEW_BLR IS NULL THEN "
                        u"'TABLE' ELSE 'VIEW' END AS kind, TRIM(RDB$RELATION_NAME) AS name FROM "
                        u"RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 UNION ALL SELECT 'GENERATOR', "
                        u"TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 UNION ALL "
                        u"SELECT 'PROCEDURE', TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE "
                        u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0 UNION ALL SELECT 'TRIGGER', "
                        u"TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                        u"UNION ALL SELECT 'DOMAIN', TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS WHERE "
                        u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$' UNION "
                        u"ALL SELECT 'EXCEPTION', TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS WHERE "
                        u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0) ORDER BY 1"_s);
    }
    return {};
}

// ---- The proof

class ScriptsOnServers : public ::testing::TestWithParam<TProofTarget>
{
protected:
    // The skip leaves SetUp before anything is created. GoogleTest still calls TearDown then,
    // which copes with the missing folders because resetting an empty pointer does nothing.
    void SetUp() override
    {
        const QString reason = TarvikTest::SqlSystemUnavailableReason(GetParam().System);
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        InstallImportCore();
        m_Folders = std::make_unique<GenerateTest::TGenerationFolders>();
        Folder = m_Folders->Folder;
        // Messages the generator would show to a user are collected, and Generate expects that
        // there were none. The lambda holds this, so Calls must not outlive the fixture.
        Calls.ShowErrorMessage = [this](const QString& Message) { Errors.append(Message); };
    }
    void TearDown() override
    {
        // The definitions folder is not a member of the fixture, so it would stay set for later
        // tests if it were not reset here.
        m_Folders.reset();
        SetDefinitionsFolder(QString());
    }

    SqlSystem System() const { return GetParam().System; }
    QString Target() const { return QString::fromLatin1(GetParam().Target); }

    // Writes the create and drop scripts of Model; empty when the generation failed.
    QStringList Generate(const TCRVDataDictionary& Model)
    {
        // The project exists only for this call; what remains are the script files in Folder.
        TCRVProjectPtr owner(new TCRVProject());
        TCRVProject& project = *owner;
        project.DataDictionary->Assign(Model);
        project.SetFileName(Folder + u"proof.tvk"_s);
        project.SetProjectName(u"Proof"_s);
        // The two paths given to the generator must be the same as those returned below, since
        // Prove opens the files by the returned names.
        project.Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, Folder + u"create.sql"_s);
        project.Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, Folder + u"drop.sql"_s);
        const QString error = TarvikTest::ErrorMessage([&] { GenerateDatabase(&project, true, Calls); });
        // Both checks are of the kind that lets the test go on, so a failure reports the error and
        // the collected messages together. Only an error ends the generation with an empty list;
        // messages alone fail the test, but the scripts are still run.
        EXPECT_EQ(error, QString());
        EXPECT_EQ(Errors, QStringList());
        if (!error.isEmpty())
            return {};
        return {Folder + u"create.sql"_s, Folder + u"drop.sql"_s};
    }

    // Generates Model, runs its create script on a fresh database and compares the catalog with
    // the model, then runs the drop script and finds the database empty. Extra checks on the
    // created database run in Created.
    void Prove(const TCRVDataDictionary& Model, const QStringList& ExpectedObjects,
               const std::function<void(const ScratchDatabase&)>& Created = {})
    {
        // An empty list from Generate stops the proof at the next line, before any database is set
        // up.
        const QStringList files = Generate(Model);
        ASSERT_EQ(files.size(), 2);
        ScratchDatabase db(System());
        // Taken before the create script runs: whatever a new database already contains must
        // neither count as created nor be expected to vanish.
        const QStringList before = ObjectsOf(db);
        const SqlRunResult created = db.RunScriptFile(files.at(0));
        ASSERT_TRUE(created.Ok()) << created.Output.toStdString() << "\n" << Text(files.at(0)).toStdString();
        // Joined into one text with a line per object, so GoogleTest prints a difference line by
        // line.
        EXPECT_EQ(CatalogOf(db).join(u'\n').toStdString(),
                  ExpectedCatalog(System(), Model).join(u'\n').toStdString())
            << Text(files.at(0)).toStdString();
        // An empty list means that the caller makes no claim about the objects; the catalog
        // comparison and the check after dropping still apply. The expected list is sorted here
        // and the found one by the server, so both orders have to agree.
        if (!ExpectedObjects.isEmpty())
            EXPECT_EQ(ObjectsOf(db).join(u'\n').toStdString(),
                      Sorted(ExpectedObjects + before).join(u'\n').toStdString())
                << Text(files.at(0)).toStdString();
        // Runs between creating and dropping, so rows it inserts are still there when the drop
        // script runs. An ASSERT inside it leaves only the callback, and the drop is proved all
        // the same.
        if (Created)
            Created(db);
        const SqlRunResult dropped = db.RunScriptFile(files.at(1));
        ASSERT_TRUE(dropped.Ok()) << dropped.Output.toStdString() << "\n" << Text(files.at(1)).toStdString();
        // Compared with the state before the create script, which need not be empty.
        EXPECT_EQ(ObjectsOf(db).join(u'\n').toStdString(), before.join(u'\n').toStdString())
            << Text(files.at(1)).toStdString();
    }

    // File names are appended to it without a separator.
    QString Folder;
    TGenerateDatabaseCalls Calls;
    QStringList Errors;

private:
    // A pointer, so that the folders are created only after SetUp has decided not to skip, and are
    // removed in TearDown.
    std::unique_ptr<GenerateTest::TGenerationFolders> m_Folders;
};

} // namespace

// Each target runs all tests of the suite. Older targets are executed on the same system as newer
// ones, so this proves that their scripts are accepted there.
INSTANTIATE_TEST_SUITE_P(Targets, ScriptsOnServers,
                         ::testing::Values(TProofTarget{SqlSystem::SQLite, "sqlite"},
                                           TProofTarget{SqlSystem::PostgreSQL, "postgresql9"},
                                           TProofTarget{SqlSystem::MariaDB, "mysql5"},
                                           TProofTarget{SqlSystem::Firebird, "firebird15"},
                                           TProofTarget{SqlSystem::PostgreSQL, "postgresql83"},
                                           TProofTarget{SqlSystem::MariaDB, "mysql4"},
                                           TProofTarget{SqlSystem::Firebird, "interbase6"},
                                           TProofTarget{SqlSystem::Firebird, "interbase7"},
                                           TProofTarget{SqlSystem::SQLite, "evalrepository"}),
                         [](const ::testing::TestParamInfo<TProofTarget>& Info) {
                             // Combines system and target, because the system alone would repeat
                             // and GoogleTest needs a distinct name for every parameter.
                             return TarvikTest::SqlSystemName(Info.param.System).toStdString() + "_" +
                                    Info.param.Target;
                         });

namespace {

// Finds the first procedure with exactly this name, case included, or gives nullptr. WriteCodeFor
// uses the result unchecked, which works because it has just added the procedure.
TCRVProcedure* ProcedureNamed(TCRVDataDictionary& Model, const QString& Name)
{
    for (TCRVNamedObject* object : Model.Items())
        if (auto* procedure = dynamic_cast<TCRVProcedure*>(object); procedure && procedure->GetName() == Name)
            return procedure;
    return nullptr;
}

// The trigger and the procedure of the rich model in the system's own language.
void WriteCodeFor(SqlSystem System, TRichModel& Rich)
{
    // Must run before the scripts are generated. The names between percent signs are placeholders,
    // so the code itself does not repeat the object's name.
    switch (System) {
    case SqlSystem::SQLite:
        break;
    case SqlSystem::MariaDB:
        // Only the procedure is replaced; the trigger keeps the code that the rich model came
        // with.
        Rich.Totals->Code =
            u"CREATE PROCEDURE %procname%()\r\nBEGIN\r\n  SELECT SUM(Total) FROM Orders;\r\nEND"_s;
        break;
    case SqlSystem::PostgreSQL:
        // A PostgreSQL trigger has no body of its own but calls a function that returns trigger.
        // The rating is therefore raised in P_Totals, and the trigger below just executes it, so
        // the function has to exist before the trigger is created.
        Rich.Totals->Code =
            u"CREATE FUNCTION %procname%() RETURNS trigger AS $$\r\nBEGIN\r\n  UPDATE Customer SET Rating = "
            u"Rating + 1 WHERE CustomerId = NEW.CustomerId;\r\n  RETURN NEW;\r\nEND\r\n$$ LANGUAGE plpgsql"_s;
        // A function with parameters: its drop statement names their types.
        Rich.Model.AddNew<TCRVProcedure>()->SetName(u"P_Double"_s);
        // The first parameter's type contains a comma within brackets, so the parameter list
        // cannot simply be split at each comma to obtain the types.
        ProcedureNamed(Rich.Model, u"P_Double"_s)->Code =
            u"CREATE FUNCTION %procname%(amount NUMERIC(10,2), note VARCHAR(20))\r\nRETURNS NUMERIC AS $$ "
            u"SELECT amount * 2 $$ LANGUAGE sql"_s;
        Rich.Rate->Code = u"CREATE TRIGGER %triggername% AFTER INSERT ON %tablename%\r\nFOR EACH ROW EXECUTE "
                          u"FUNCTION P_Totals()"_s;
        break;
    case SqlSystem::Firebird:
        // SUSPEND hands the total out as a row, which makes the procedure usable in a SELECT.
        Rich.Totals->Code = u"CREATE PROCEDURE %procname%\r\nRETURNS (TOTAL "
                            u"NUMERIC(18,2))\r\nAS\r\nBEGIN\r\n  SELECT SUM(Total) FROM Orders INTO "
                            u":TOTAL;\r\n  SUSPEND;\r\nEND"_s;
        Rich.Rate->Code = u"CREATE TRIGGER %triggername% FOR %tablename%\r\nAFTER INSERT AS\r\nBEGIN\r\n  "
                          u"UPDATE Customer SET Rating = Rating + 1 WHERE CustomerId = "
                          u"NEW.CustomerId;\r\nEND"_s;
        break;
    }
}

} // namespace

// Proves a model with many kinds of object: the expected list names every one in the words of
// ObjectsOf, and the callback then shows that trigger, view, checks and comments have their
// effect.
TEST_P(ScriptsOnServers, TheRichModelIsBuiltExactlyAndDroppedCompletely)
{
    // SQLite has no sequences, domains or stored procedures, so its model is built without them,
    // and its expected list contains none.
    const bool serverObjects = System() != SqlSystem::SQLite;
    TRichModel rich(Target(), serverObjects);
    WriteCodeFor(System(), rich);
    // Foreign keys with actions: an order outlives its customer, its lines go with it.
    rich.CustomerOrders->DeleteRule = raSetNull;
    rich.CustomerOrders->UpdateRule = raCascade;
    QList<TCRVRelationship*> relationships;
    rich.Model.GetRelationships(relationships);
    // Sets the rule on every relationship whose child is the order line, whichever parent it has.
    for (TCRVRelationship* r : relationships)
        if (r->GetChildEntity() == rich.OrderLine)
            r->DeleteRule = raCascade;
    // False for mysql4 alone. The expected objects and the checks on trigger and view both depend
    // on it.
    const bool codeObjects = Target() != u"mysql4"_s;
    QStringList objects;
    switch (System()) {
    case SqlSystem::SQLite:
        objects = {u"index IDX_CUSTOMER_NAME"_s, u"index IDX_ORDERS_DATE"_s, u"table AUDIT"_s,
                   u"table CUSTOMER"_s,          u"table ORDERLINE"_s,       u"table ORDERS"_s,
                   u"trigger TR_ORDERS_RATE"_s,  u"view V_BIGORDERS"_s,      u"view V_CUSTOMERORDERS"_s};
        break;
    case SqlSystem::PostgreSQL:
        // The single letters are PostgreSQL's relation kinds: r a table, S a sequence, v a view.
        // P_Double appears only here, since WriteCodeFor adds it for this system alone.
        objects = {u"r PUBLIC.AUDIT"_s,
                   u"r PUBLIC.CUSTOMER"_s,
                   u"r PUBLIC.ORDERLINE"_s,
                   u"r PUBLIC.ORDERS"_s,
                   u"S PUBLIC.SEQ_ORDERS"_s,
                   u"v PUBLIC.V_BIGORDERS"_s,
                   u"v PUBLIC.V_CUSTOMERORDERS"_s,
                   u"function PUBLIC.P_TOTALS"_s,
                   u"function PUBLIC.P_DOUBLE"_s,
                   u"type d PUBLIC.DM_MONEY"_s};
        break;
    case SqlSystem::MariaDB:
        objects = {u"BASE TABLE AUDIT"_s, u"BASE TABLE CUSTOMER"_s, u"BASE TABLE ORDERLINE"_s,
                   u"BASE TABLE ORDERS"_s};
        // Views, procedures and triggers came with version 5.
        if (codeObjects)
            objects += {u"VIEW V_BIGORDERS"_s, u"VIEW V_CUSTOMERORDERS"_s, u"PROCEDURE P_TOTALS"_s,
                        u"TRIGGER TR_ORDERS_RATE"_s};
        break;
    case SqlSystem::Firebird:
        objects = {u"TABLE AUDIT"_s,          u"TABLE CUSTOMER"_s,     u"TABLE ORDERLINE"_s,
                   u"TABLE ORDERS"_s,         u"VIEW V_BIGORDERS"_s,   u"VIEW V_CUSTOMERORDERS"_s,
                   u"GENERATOR SEQ_ORDERS"_s, u"PROCEDURE P_TOTALS"_s, u"TRIGGER TR_ORDERS_RATE"_s,
                   u"DOMAIN DM_MONEY"_s};
        break;
    }
    Prove(rich.Model, objects, [&](const ScratchDatabase& Db) {
        // The trigger works: an order raises its customer's rating.
        const SqlRunResult inserted =
            Db.RunScript(u"INSERT INTO Customer (CustomerId, Name) VALUES (1, 'Ann');\nINSERT INTO Orders "
                         u"(OrderId, OrderDate, Total, CustomerId) VALUES (7, '2026-01-02', 1500, 1);\n"_s);
        // The checks below need these rows, so a failed insert ends the callback; Prove still goes
        // on to the drop script.
        ASSERT_TRUE(inserted.Ok()) << inserted.Output.toStdString();
        if (codeObjects) {
            // The insert gives no rating, so a 1 proves two things: the column's default of 0 was
            // applied, as NULL + 1 would stay NULL, and the trigger ran exactly once. The order's
            // total of 1500 is what brings it into V_BigOrders.
            EXPECT_EQ(Db.Query(u"SELECT Rating FROM Customer"_s), QStringList{u"1"_s});
            EXPECT_EQ(Db.Query(u"SELECT OrderId FROM V_BigOrders"_s), QStringList{u"7"_s});
        }
        // The check constraints hold.
        EXPECT_FALSE(
            Db.RunScript(u"INSERT INTO Customer (CustomerId, Name, Rating) VALUES (2, 'Bo', -1);\n"_s).Ok());
        // The domain's check, on MariaDB moved onto the column.
        if (serverObjects)
            EXPECT_FALSE(Db.RunScript(u"UPDATE Orders SET Total = -5;\n"_s).Ok());
        // The comments, where the target writes them.
        const QMap<SqlSystem, QString> comments = {
            {SqlSystem::PostgreSQL,
             u"SELECT upper(c.relname) || ' ' || d.description FROM pg_description d JOIN pg_class c ON "
             u"c.oid = d.objoid WHERE d.objsubid = 0 UNION ALL SELECT upper(c.relname || '.' || a.attname) "
             u"|| ' ' || d.description FROM pg_description d JOIN pg_class c ON c.oid = d.objoid JOIN "
             u"pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.objsubid ORDER BY 1"_s},
            {SqlSystem::MariaDB,
             u"SELECT concat(upper(table_name), ' ', table_comment) FROM information_schema.tables WHERE "
             u"table_schema = DATABASE() AND table_comment <> '' AND table_type = 'BASE TABLE' UNION ALL "
             u"SELECT concat(upper(c.table_name), '.', upper(c.column_name), ' ', c.column_comment) FROM "
             u"information_schema.columns c JOIN information_schema.tables t ON t.table_schema = "
             u"c.table_schema AND t.table_name = c.table_name WHERE c.table_schema = DATABASE() AND "
             u"c.column_comment <> '' AND t.table_type = 'BASE TABLE' ORDER BY 1"_s}};
        // MariaDB's query reads base tables only, so the comments on the sequence and the view are
        // expected from PostgreSQL alone.
        const QMap<SqlSystem, QStringList> expectedComments = {
            {SqlSystem::PostgreSQL,
             {u"CUSTOMER People who buy"_s, u"CUSTOMER.NAME Full name"_s,
              u"SEQ_ORDERS Numbers of the orders"_s,
              u"V_CUSTOMERORDERS Orders with the names of their customers"_s}},
            {SqlSystem::MariaDB, {u"CUSTOMER People who buy"_s, u"CUSTOMER.NAME Full name"_s}}};
        // Systems without an entry in the map are not checked for comments.
        if (comments.contains(System()))
            EXPECT_EQ(Db.Query(comments.value(System())), expectedComments.value(System()));
        // The drop script runs on the filled tables.
    });
}

namespace {

using ChinookSample::ChinookModel;

QString ForeignKeysOn(SqlSystem System)
{
    return System == SqlSystem::SQLite ? u"PRAGMA foreign_keys = ON;\n"_s : QString();
}

// The rows of Chinook_Sqlite.sql as one INSERT each (Firebird takes one row per statement), in
// one transaction, with the identifiers unbracketed; Rows gets the number of rows per table.
QString ChinookRowsScript(SqlSystem System, QMap<QString, int>& Rows)
{
    const QString text = QString::fromUtf8(
        TarvikTest::ReadBytes(TarvikTest::FixturesDir() + u"/chinook/Chinook_Sqlite.sql"_s));
    // Matches a header line such as "INSERT INTO [Genre] ([GenreId], [Name]) VALUES", capturing
    // the table and the bracketed column list.
    static const QRegularExpression header(u"^INSERT INTO \\[(\\w+)\\] \\((.*)\\) VALUES$"_s);
    // Firebird gets no opening statement because its client starts a transaction by itself; the
    // COMMIT at the end serves all systems.
    QStringList script{ForeignKeysOn(System) + (System == SqlSystem::MariaDB    ? u"START TRANSACTION;"_s
                                                : System == SqlSystem::Firebird ? QString()
                                                                                : u"BEGIN;"_s)};
    QString insert;
    QString table;
    for (QString line : text.split(u'\n')) {
        // The carriage return has to go first: the header pattern ends at VALUES, and the chop
        // below must hit the row's separator.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A header is only remembered, and each row after it repeats it. With the header above,
        // the row "    (1, 'Rock')," becomes "INSERT INTO Genre (GenreId, Name) VALUES (1,
        // 'Rock');". Rows before any header are passed over.
        if (const QRegularExpressionMatch m = header.match(line); m.hasMatch()) {
            table = m.captured(1);
            insert = u"INSERT INTO "_s + table + u" ("_s + m.captured(2).remove(u'[').remove(u']') +
                     u") VALUES "_s;
        } else if (line.startsWith(u"    ("_s) && !insert.isEmpty()) {
            line.chop(1); // the "," or ";" after the row
            script.append(insert + line.trimmed() + u';');
            // A table's counter starts at 0 when first used, so Rows lists just the tables that
            // have rows.
            ++Rows[table];
        }
    }
    script.append(u"COMMIT;\n"_s);
    return script.join(u'\n');
}

} // namespace

// Proves a model with real data: the types are checked first as the model names them, then the
// tables are built, filled with the sample rows and dropped.
TEST_P(ScriptsOnServers, TheChinookModelIsBuiltExactlyAndDroppedCompletely)
{
    const std::unique_ptr<TCRVDataDictionary> model = ChinookModel(Target());
    // The types moved to the target keep their sizes.
    QStringList types;
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    for (TCRVEntity* entity : entities)
        if (entity->GetName() == u"Track"_s)
            for (int i = 0; i < entity->Attributes.Count(); ++i)
                types.append(entity->GetAttribute(i)->GetDataType()->GetPhysicalTypeName());
    // Keyed by system, not by target, so firebird15, interbase6 and interbase7 must all arrive at
    // the same types. These are the model's own spellings: MariaDB's NVARCHAR(200) becomes
    // VARCHAR(200) only later, in the catalog comparison.
    const QMap<SqlSystem, QStringList> expectedTypes = {
        {SqlSystem::SQLite,
         {u"INTEGER"_s, u"NVARCHAR(200)"_s, u"INTEGER"_s, u"INTEGER"_s, u"INTEGER"_s, u"NVARCHAR(220)"_s,
          u"INTEGER"_s, u"INTEGER"_s, u"NUMERIC(10,2)"_s}},
        {SqlSystem::PostgreSQL,
         {u"INTEGER"_s, u"VARCHAR(200)"_s, u"INTEGER"_s, u"INTEGER"_s, u"INTEGER"_s, u"VARCHAR(220)"_s,
          u"INTEGER"_s, u"INTEGER"_s, u"NUMERIC(10,2)"_s}},
        {SqlSystem::MariaDB,
         {u"INT"_s, u"NVARCHAR(200)"_s, u"INT"_s, u"INT"_s, u"INT"_s, u"NVARCHAR(220)"_s, u"INT"_s, u"INT"_s,
          u"DECIMAL(10,2)"_s}},
        {SqlSystem::Firebird,
         {u"INTEGER"_s, u"VARCHAR(200)"_s, u"INTEGER"_s, u"INTEGER"_s, u"INTEGER"_s, u"VARCHAR(220)"_s,
          u"INTEGER"_s, u"INTEGER"_s, u"NUMERIC(10,2)"_s}},
    };
    EXPECT_EQ(types, expectedTypes.value(System()));
    // No object list is given, so the created tables are checked through the catalog alone.
    Prove(*model, {}, [&](const ScratchDatabase& Db) {
        // Every row of the Chinook script fits, foreign keys checked.
        QMap<QString, int> rows;
        // Building the script also fills rows, which the counts below rely on.
        const SqlRunResult inserted = Db.RunScript(ChinookRowsScript(System(), rows));
        ASSERT_TRUE(inserted.Ok()) << inserted.Output.left(2000).toStdString();
        // Guards the loop that follows: if the script's format were no longer recognised, rows
        // would be empty and the loop would check nothing.
        ASSERT_EQ(rows.size(), 11);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            EXPECT_EQ(Db.Query(u"SELECT count(*) FROM "_s + it.key()),
                      QStringList{QString::number(it.value())})
                << it.key().toStdString();
        // Shows that the decimals of a price survive the column's type and the client.
        EXPECT_EQ(Db.Query(u"SELECT UnitPrice FROM Track WHERE TrackId = 1"_s), QStringList{u"0.99"_s});
        // A long name with punctuation and an ampersand has to come back unchanged.
        EXPECT_EQ(Db.Query(u"SELECT Name FROM Artist WHERE ArtistId = 214"_s),
                  QStringList{u"Academy of St. Martin in the Fields & Sir Neville Marriner"_s});
        // A track of an album that is not there breaks its foreign key.
        EXPECT_FALSE(
            Db.RunScript(ForeignKeysOn(System()) +
                         u"INSERT INTO Track (TrackId, Name, AlbumId, MediaTypeId, Milliseconds, UnitPrice) "
                         u"VALUES (99999, 'x', 99999, 1, 1, 1);\n"_s)
                .Ok());
        // The drop script runs on the filled tables.
    });
}

namespace {

// A table with a column of every data type of the target a column can take.
std::unique_ptr<TCRVDataDictionary> DataTypesModel(const QString& Target, QStringList* Skipped)
{
    auto model = std::make_unique<TCRVDataDictionary>();
    // Set first, because the loop below takes its list of data types from the model.
    model->SetTargetDBMS(Target);
    auto* entity = model->AddNew<TCRVEntity>();
    entity->SetName(u"AllTypes"_s);
    // The key gives the table a column that the computed types can refer to as Id.
    auto* key = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
    key->SetName(u"Id"_s);
    key->SetPrimaryKey(true);
    int n = 0;
    for (const QString& name : model->DataTypes->ListNameIndex()) {
        const TDefRec type = model->DataTypes->GetByListName(name);
        // Types only a domain can carry.
        if (type.ViewInDomainOnly) {
            // Skipped is used without a check, so the caller has to pass a list.
            Skipped->append(name);
            continue;
        }
        auto* column = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
        // Only types that get a column are counted, so the names run C01, C02 and so on without
        // gaps. Two digits keep them in order up to 99.
        column->SetName(u"C"_s + QString::number(++n).rightJustified(2, u'0'));
        TCRVDataType* dt = column->GetDataType();
        dt->SetListName(name);
        // The defaults are set before items, expression and length, so that the values given below
        // are the ones that remain.
        dt->ResetToTypeDefaults();
        // Types with a list of values, such as an enumeration, need at least one; the quotes are
        // part of the SQL text.
        if (type.PhysName.contains(u"%ITEMS"_s))
            dt->SetItems(u"'red','green'"_s);
        // A type whose whole text is the expression is a declared type, not a computed one.
        if (type.PhysName.contains(u"%EXPRESSION"_s))
            dt->SetExpression(type.PhysName == u"%EXPRESSION"_s ? u"UNSIGNED BIG INT"_s : u"Id + 1"_s);
        // Applies only where the type demands a length and its defaults leave it empty or 0; a
        // default length is kept.
        if (dt->RequiresLength() && (dt->Length.isEmpty() || dt->Length == u"0"_s))
            dt->SetLength(u"10"_s);
        // Ties the numbered column to the data type it was made from.
        column->Comment = name;
    }
    // Comes last, when the table has all its columns.
    model->SelectAllObjectsDeep();
    return model;
}

} // namespace

// The catalog comparison in Prove does the checking: each column must come back with the type the
// model gave it, once both are in canonical form. No rows are inserted.
TEST_P(ScriptsOnServers, EveryDataTypeMakesAColumnOfThatType)
{
    QStringList skipped;
    const std::unique_ptr<TCRVDataDictionary> model = DataTypesModel(Target(), &skipped);
    Prove(*model, {});
}
