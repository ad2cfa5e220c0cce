#include "reveng/zSQLiteDriver.h"

#include "reveng/zSQLParser.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBScript.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zIndex.h"
#include "model/zModelConsts.h"
#include "model/zRelationship.h"
#include "model/zDDLUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QUuid>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Makes a name fit inside a single-quoted SQL literal: it's becomes it''s. The surrounding quotes
// are left to the caller.
QString Doubled(const QString& Name)
{
    QString text = Name;
    return text.replace(u"'"_s, u"''"_s);
}

// Accepts a null entity and then returns null, so callers test just the result.
TCRVAttribute* FindColumn(TCRVEntity* Entity, const QString& Name)
{
    return Entity ? static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(Name)) : nullptr;
}

// The four opening quotes SQLite accepts around a name. A closing bracket is not among them, so
// scanners that meet an opening quote must jump to the character CloseOf gives.
bool IsQuote(QChar C)
{
    return C == u'"' || C == u'\'' || C == u'`' || C == u'[';
}

QChar CloseOf(QChar C)
{
    return C == u'[' ? u']' : C;
}

// The pieces of an index column list at its top-level commas; quotes and parentheses inside a
// piece stay with it.
QStringList SplitColumnList(const QString& Text)
{
    // Traced on a, lower(b, 1), "x,y": the comma inside lower() is seen at depth 1 and the one
    // inside the quotes is skipped with the quoted run, which leaves three pieces.
    QStringList pieces;
    QString piece;
    int depth = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (IsQuote(c)) {
            const qsizetype close = Text.indexOf(CloseOf(c), i + 1);
            // A quote that is never closed takes the whole rest of the text into the current
            // piece, which also ends the loop.
            const qsizetype end = close < 0 ? Text.size() - 1 : close;
            piece += Text.mid(i, end - i + 1);
            // The loop's own increment then steps past the closing quote, so that quote is not
            // taken for a new opening one.
            i = end;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0) {
            pieces.append(piece.trimmed());
            piece.clear();
            continue;
        }
        piece += c;
    }
    // The last piece has no comma after it and is added here. A blank text therefore gives an
    // empty list, not a list with one empty piece.
    if (!piece.trimmed().isEmpty())
        pieces.append(piece.trimmed());
    return pieces;
}

// The column name of an index piece (quotes removed) and what follows it.
void SplitIndexPiece(const QString& Piece, QString& Name, QString& Rest)
{
    // A quoted name may hold blanks, so it ends at its closing quote: "first name" DESC gives the
    // name first name and the rest DESC.
    if (!Piece.isEmpty() && IsQuote(Piece[0])) {
        const qsizetype close = Piece.indexOf(CloseOf(Piece[0]), 1);
        const qsizetype end = close < 0 ? Piece.size() - 1 : close;
        Name = RemoveIdentifierQuotes(Piece.left(end + 1));
        Rest = Piece.mid(end + 1).trimmed();
        return;
    }
    // An unquoted name ends at the first blank: city COLLATE NOCASE DESC gives city and COLLATE
    // NOCASE DESC. A piece without a blank is all name and has an empty rest.
    const qsizetype blank = Piece.indexOf(u' ');
    Name = blank < 0 ? Piece : Piece.left(blank);
    Rest = blank < 0 ? QString() : Piece.mid(blank + 1).trimmed();
}

} // namespace

// ---- Connection

TSQLiteConnection::TSQLiteConnection()
{
    NativeConnection = std::make_unique<TDBSqlNativeConnection>(u"QSQLITE"_s);
    // The class name is spelled out because a virtual call in a constructor would not reach a
    // derived class anyway; the query is the one this class makes.
    SharedQuery = TSQLiteConnection::CreateQuery();
    Restructure = std::make_unique<TSQLiteRestructure>(this);
}

TSQLiteConnection::~TSQLiteConnection()
{
    // The query goes before the connection it works on, since Qt expects queries to be gone when
    // their database connection is removed.
    SharedQuery.reset();
    NativeConnection.reset();
    Restructure.reset();
}

// The cast is valid because the constructor puts a TDBSqlNativeConnection into NativeConnection.
// Code that stores another kind of connection there would break this method.
TDBSqlNativeConnection& TSQLiteConnection::Native() const
{
    return static_cast<TDBSqlNativeConnection&>(*NativeConnection);
}

QString TSQLiteConnection::DatabaseFile() const
{
    return Parameters.GetValue(u"databasefile"_s);
}

// An empty text means that SQLite has no such request here. The import methods test for that and
// leave the step out, so a new case must return a full statement. The re_ aliases are the column
// names the readers ask for, and %tablename is filled in by TableSQL.
QString TSQLiteConnection::GetCatalogSQL(TCatalogRequest Request)
{
    switch (Request) {
    case crTableNames:
        return u"select name as re_tablename "_s + u" from sqlite_master "_s +
               u" WHERE type = 'table' and  name not like 'sqlite_%' "_s;
    case crTables:
        return u"select name as re_tablename, sql as re_sqlscript "_s + u" from sqlite_master "_s +
               u" WHERE type = 'table' and  name not like 'sqlite_%' "_s;
    case crTableTriggers:
        return u"select name as re_triggername, sql as re_body "_s + u" from sqlite_master "_s +
               u" WHERE type = 'trigger' and tbl_name = '%tablename' "_s;
    case crIndexes:
        return u"PRAGMA index_list ('%tablename') "_s;
    case crViews:
        return u"select name as re_viewname, sql as re_body "_s + u" from sqlite_master "_s +
               u" WHERE type = 'view' and  name not like 'sqlite_%' "_s;
    case crRelationships:
        return u"PRAGMA foreign_key_list ('%tablename')"_s;
    default:
        return QString();
    }
}

QString TSQLiteConnection::TableSQL(TCatalogRequest Request, const QString& TableName)
{
    // Both placeholder forms first become the control character 1, which is then replaced once by
    // the doubled name. A table called a%sb therefore ends up as 'a%sb' and is not filled a second
    // time.
    QString text = GetCatalogSQL(Request);
    // The names go in after the placeholders are found, so a name holding "%s" stays as it is.
    text.replace(u"%tablename"_s, u"\x01"_s);
    text.replace(u"%s"_s, u"\x01"_s);
    return text.replace(u"\x01"_s, Doubled(TableName));
}

void TSQLiteConnection::ForEachRow(const QString& SQL, const std::function<void(const TDBQuery& Query)>& Row)
{
    RunCatalogText(SQL, Row);
}

namespace {

// The order of these names is the order of the fields in a row: ImportIndexes reads the name at 0
// and the unique flag at 1. Reordering the list means changing those positions as well.
const QStringList IndexListColumns{u"name"_s, u"unique"_s};
// ImportTableForeignKeys reads these fields by position, from id at 0 to on_delete at 6, so the
// order here and the numbers there have to stay in step.
const QStringList ForeignKeyListColumns{u"id"_s, u"seq"_s, u"table"_s, u"from"_s, u"to"_s, u"on_update"_s, u"on_delete"_s};

// Knows two requests: whatever is not crIndexes is answered with the foreign key function, so it
// must be called with crIndexes or crRelationships.
QString PragmaFunction(TCatalogRequest Request)
{
    return Request == crIndexes ? u"pragma_index_list"_s : u"pragma_foreign_key_list"_s;
}

QStringList RowFields(const TDBQuery& Query, const QStringList& Columns)
{
    QStringList row;
    row.reserve(Columns.size());
    for (const QString& column : Columns)
        row.append(Query.FieldText(column));
    return row;
}

} // namespace

bool TSQLiteConnection::ReadPragmaForAllTables(TCatalogRequest Request, const QStringList& Columns)
{
    // The column names are quoted because several of them, such as table, from, to and unique, are
    // SQL keywords.
    QStringList select;
    for (const QString& column : Columns)
        select.append(u"p.\"%1\" as \"%1\""_s.arg(column));
    // The function is joined per table row, so each table's rows come in the PRAGMA's own order.
    const QString sql = u"select m.name as re_table, "_s + select.join(u", "_s) + u" from sqlite_master m join "_s +
                        PragmaFunction(Request) + u"(m.name) p where m.type = 'table'"_s;
    QHash<QString, QList<QStringList>> rows;
    try {
        ForEachRow(sql, [&](const TDBQuery& Query) {
            rows[AsciiLower(Query.FieldText(u"re_table"_s))].append(RowFields(Query, Columns));
        });
    } catch (const std::exception&) {
        return false;
    }
    m_PragmaRows.insert(int(Request), rows);
    return true;
}

QList<QStringList> TSQLiteConnection::PragmaRows(TCatalogRequest Request, const QString& TableName,
                                                 const QStringList& Columns)
{
    const auto all = m_PragmaRows.constFind(int(Request));
    if (all != m_PragmaRows.cend())
        return all->value(AsciiLower(TableName));
    QList<QStringList> rows;
    ForEachRow(TableSQL(Request, TableName), [&](const TDBQuery& Query) { rows.append(RowFields(Query, Columns)); });
    return rows;
}

void TSQLiteConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    // Tables are matched against the selection without regard to case. An empty selection imports
    // no table.
    QSet<QString> selection;
    for (const QString& name : ObjectSelection)
        selection.insert(name.toLower());
    // The texts of all indexes and triggers in one statement each: a look-up per table or index
    // scans the whole catalog.
    m_IndexTexts.clear();
    m_Triggers.clear();
    Guarded(u"Error while retrieving indexes. "_s, [&] {
        ForEachRow(u"select name, tbl_name, sql from sqlite_master where type = 'index'"_s,
                   [&](const TDBQuery& Query) {
                       // The zero character keeps the two names apart: index ab on table c and
                       // index a on table bc would otherwise share the key abc.
                       // GetIndexColumnsFromSQL must build its key the same way.
                       const QString key =
                           Query.FieldText(u"name"_s) + QChar(0) + Query.FieldText(u"tbl_name"_s);
                       if (!m_IndexTexts.contains(key))
                           m_IndexTexts.insert(key, Query.FieldText(u"sql"_s));
                   });
        // Set after the statement has run to its end. If it throws, the flag stays false and
        // GetIndexColumnsFromSQL asks the catalog for single indexes instead of relying on a
        // half-filled cache.
        m_IndexTextsRead = true;
        ForEachRow(u"select tbl_name, name as re_triggername, sql as re_body from sqlite_master "
                   u"where type = 'trigger'"_s,
                   [&](const TDBQuery& Query) {
                       // Triggers are collected under their table in the order the catalog returns
                       // them, and ImportTableTriggers adds them in that order.
                       m_Triggers[Query.FieldText(u"tbl_name"_s)].append(
                           {ReadCatalogText(Query, RE_TRIGGERNAME), ReadCatalogText(Query, RE_BODY)});
                   });
        m_TriggersRead = true;
    });
    if (IsOptionOn(u"RevEngIndexes"_s) && !GetCatalogSQL(crIndexes).isEmpty())
        ReadPragmaForAllTables(crIndexes, IndexListColumns);
    Guarded(u"Error while retrieving tables. "_s, [&] {
        ForEachRow(GetCatalogSQL(crTables), [&](const TDBQuery& Query) {
            const QString name = ReadCatalogText(Query, RE_TABLENAME);
            if (!selection.contains(name.toLower()))
                return;
            const QString script = ReadCatalogText(Query, RE_SQLSCRIPT);
            if (script.isEmpty())
                return;
            TCRVEntity* entity = ParseTableScript(DataDictionary, script);
            // The catalog name decides. If the reader made nothing, or an entity whose name
            // differs in more than case, the entity is looked up in the model under the catalog's
            // name, and the table is passed over if it is not there.
            if (!entity || !SameText(entity->GetName(), name))
                entity = DataDictionary->FindEntityByQualifiedName(name);
            if (!entity)
                return;
            Log(mkInfo, entity, u"Adding table \"%1\"."_s.arg(entity->GetName()));
            NotifyObjectAdded(entity);
            // Indexes come after the columns have been parsed, because index columns are resolved
            // against the attributes of the entity.
            ImportIndexes(entity);
            ImportTableTriggers(entity);
        });
    });
    // The caches hold for one run, so a later import sees the catalog as it is then.
    // m_ForeignKeyNames is left in place because ImportRelationships reads it afterwards.
    m_Parser.reset();
    m_Script.reset();
    m_IndexTexts.clear();
    m_IndexTextsRead = false;
    m_Triggers.clear();
    m_TriggersRead = false;
    m_PragmaRows.remove(int(crIndexes));
}

// The text goes through the script splitter first, so comments are removed whole and literals
// reach the table reader as one token each; the reader's foreign keys are switched off, as
// they come from the PRAGMA (a REFERENCES clause without a column list would otherwise be read
// too far).
// One reader and one script serve a whole run: the reader keeps its look-ups of the model's
// tables up to date, which a reader per table would build again for every table.
TCRVEntity* TSQLiteConnection::ParseTableScript(TCRVDataDictionary* DataDictionary, const QString& Script)
{
    if (!m_Script) {
        m_Script = CreateScript();
        m_Script->JoinContinuations = false;
    }
    TDBScript* script = m_Script.get();
    script->SourceLines = TextToStringList(Script);
    script->Prepare();
    // The reader is tied to one data dictionary, so another dictionary gets a new reader. Options
    // are copied at that moment; a change made to them during the run does not reach a reader that
    // already exists.
    if (!m_Parser || m_Parser->DataDictionary != DataDictionary) {
        m_Parser = std::make_unique<TCRVSQLParser>();
        m_Parser->DataDictionary = DataDictionary;
        m_Parser->Options.Assign(Options);
        m_Parser->Options.SetValue(u"RevEngRelationships"_s, u"0"_s);
    }
    TCRVSQLParser& parser = *m_Parser;
    // The splitter has replaced literals by tokens, and this table translates them back. It
    // belongs to the script just prepared, so it has to be handed over anew for each table text,
    // even when the reader is reused.
    parser.Literals = script->StringTable;
    TCRVEntity* made = nullptr;
    for (const auto& statement : script->StatementList) {
        QStringList tokens;
        TokenizeSQLText(statement->SQL, tokens);
        TrimBlankLines(tokens);
        if (GetStatementObjectKind(tokens) != okEntity)
            continue;
        if (TCRVEntity* entity = parser.ImportCreateTable(tokens)) {
            m_ForeignKeyNames.insert(entity->GetName(), ForeignKeyNames(parser, tokens));
            made = entity;
        }
    }
    return made;
}

// The CONSTRAINT names of the foreign keys of a CREATE TABLE, in the order they are written
// (empty for a key without one); the PRAGMA has no names.
QStringList TSQLiteConnection::ForeignKeyNames(const TCRVSQLParser& Parser, const QStringList& Tokens)
{
    // For CONSTRAINT fk1 FOREIGN KEY (a) REFERENCES p (id), b INTEGER REFERENCES q the result is
    // fk1 and an empty name. The empty entry keeps the position of the unnamed key, on which the
    // matching in ImportTableForeignKeys depends.
    QStringList names;
    QString pending;
    bool afterName = false;
    for (int i = 0; i < Tokens.size(); ++i) {
        const QString word = AsciiUpper(TrimControl(Tokens[i]));
        if (word.isEmpty())
            continue;
        if (word == u"CONSTRAINT"_s) {
            // Blank tokens may stand between the keyword and the name, so the next token with
            // content is taken.
            int next = i + 1;
            while (next < Tokens.size() && TrimControl(Tokens[next]).isEmpty())
                ++next;
            pending =
                next < Tokens.size() ? UnquoteIdentifier(Parser.RestoreLiterals(Tokens[next])) : QString();
            // Jumping to the name keeps it from being read as a keyword, should a constraint be
            // called references, for instance.
            i = next;
            afterName = true;
            continue;
        }
        // In CONSTRAINT pk PRIMARY KEY the word after the name is PRIMARY, so pk is dropped and
        // cannot stick to a later REFERENCES.
        if (afterName && word != u"FOREIGN"_s && word != u"REFERENCES"_s)
            pending.clear(); // the name belongs to another clause
        afterName = false;
        if (word == u"REFERENCES"_s) {
            names.append(pending);
            pending.clear();
        }
    }
    return names;
}

void TSQLiteConnection::ImportIndexes(TCRVEntity* Entity)
{
    if (!IsOptionOn(u"RevEngIndexes"_s) || GetCatalogSQL(crIndexes).isEmpty())
        return;
    Guarded(u"Error while retrieving index(es) for table \"%1\"."_s.arg(Entity->GetName()), [&] {
        for (const QStringList& row : PragmaRows(crIndexes, Entity->GetName(), IndexListColumns)) {
            const QString& name = row[0];
            // SQLite reserves this prefix for its own objects, such as the indexes it makes for
            // PRIMARY KEY and UNIQUE constraints. Those come with the table definition and are not
            // indexes to create.
            if (name.startsWith(u"sqlite_"_s))
                continue;
            const QString type = row[1].toInt() == 1 ? u"UNIQUE"_s : QString();
            auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
            index->SetNameTemplate(name);
            Log(mkInfo, index, u"Adding index \"%1.%2\"."_s.arg(Entity->GetName(), name));
            index->IndexType.clear();
            // The type is stored in the spelling of the model's code list. If no code matches,
            // IndexType stays empty.
            for (const QString& code : DatabaseSettings->idxtypecodes.Codes)
                if (AsciiUpper(code) == AsciiUpper(type))
                    index->IndexType = code;
            index->Clustering.clear();
            index->IndexSortOption = MapSortOption(QString());
            index->Comment.clear();
            index->IndexOptions.clear();
            for (const QString& piece : SplitColumnList(GetIndexColumnsFromSQL(name, Entity->GetName()))) {
                QString column;
                QString rest;
                SplitIndexPiece(piece, column, rest);
                // An expression such as lower(name) matches no column, so that piece is left out
                // while the index and its other columns stay.
                TCRVAttribute* attribute = FindColumn(Entity, RemoveIdentifierQuotes(column));
                if (!attribute)
                    continue;
                TCRVIndexColumn* indexColumn = index->AddColumn(attribute, QString());
                // The order word ends the piece, also after a COLLATE clause.
                const QString order = AsciiUpper(rest.section(u' ', -1));
                if (indexColumn && (order == u"ASC"_s || order == u"DESC"_s))
                    indexColumn->ColumnSortOption = order;
            }
        }
    });
}

// Returns the text between the outer parentheses of the index definition, or an empty text if
// there is no usable definition, in which case the index is imported without columns. Works from
// the cache during ImportTables and from a query of its own otherwise.
QString TSQLiteConnection::GetIndexColumnsFromSQL(const QString& IndexName, const QString& TableName)
{
    QString sql;
    if (m_IndexTextsRead)
        sql = m_IndexTexts.value(IndexName + QChar(0) + TableName);
    else
        ForEachRow(u"select sql from sqlite_master where name = '"_s + Doubled(IndexName) +
                       u"' and tbl_name = '"_s + Doubled(TableName) + u"' "_s,
                   [&](const TDBQuery& Query) {
                       if (sql.isEmpty())
                           sql = Query.FieldText(u"sql"_s);
                   });
    // An index that SQLite made itself has no stored text, so it ends here.
    if (!sql.contains(u"CREATE"_s) || !sql.contains(u"INDEX"_s))
        return QString();
    // The list runs to the parenthesis that closes the first one, past expressions such as
    // lower(name) and past parentheses inside quoted names.
    qsizetype open = -1;
    // Finds the first parenthesis outside quotes. In CREATE INDEX "i(1)" ON t (a, lower(b)) WHERE
    // a > 0 the one in the index name is jumped over and the one after t is found.
    for (qsizetype i = 0; i < sql.size() && open < 0; ++i) {
        if (IsQuote(sql[i])) {
            const qsizetype close = sql.indexOf(CloseOf(sql[i]), i + 1);
            i = close < 0 ? sql.size() : close;
        } else if (sql[i] == u'(') {
            open = i;
        }
    }
    if (open < 0)
        return QString();
    // Continuing that example, the depth goes 1, 2, 1, 0 and the result is a, lower(b). The WHERE
    // part lies behind the closing parenthesis and is not returned.
    int depth = 0;
    for (qsizetype i = open; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (IsQuote(c)) {
            const qsizetype close = sql.indexOf(CloseOf(c), i + 1);
            i = close < 0 ? sql.size() : close;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return sql.mid(open + 1, i - open - 1);
    }
    return sql.mid(open + 1);
}

void TSQLiteConnection::ImportTableTriggers(TCRVEntity* Entity)
{
    if (!IsOptionOn(u"RevEngTriggers"_s) || GetCatalogSQL(crTableTriggers).isEmpty())
        return;
    Guarded(u"Error while retrieving trigger(s) for table \"%1\"."_s.arg(Entity->GetName()), [&] {
        // Shared by the cached and the queried path, so that a trigger gets the same name, log
        // line and cleaned-up body whichever way it was read.
        const auto add = [&](const QString& Name, const QString& Body) {
            auto* trigger =
                static_cast<TCRVCodeObject*>(Entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
            trigger->SetName(Name);
            Log(mkInfo, trigger, u"Adding trigger \"%1.%2\"."_s.arg(Entity->GetName(), Name));
            trigger->Code = TrimLinesRight(UnindentOneTab(Body));
        };
        // With the cache filled, a table that has no entry simply has no triggers, and no query is
        // sent.
        if (m_TriggersRead) {
            for (const auto& [name, body] : m_Triggers.value(Entity->GetName()))
                add(name, body);
            return;
        }
        ForEachRow(TableSQL(crTableTriggers, Entity->GetName()), [&](const TDBQuery& Query) {
            add(ReadCatalogText(Query, RE_TRIGGERNAME), ReadCatalogText(Query, RE_BODY));
        });
    });
}

void TSQLiteConnection::ImportRelationships(TCRVDataDictionary* DataDictionary)
{
    QList<TCRVEntity*> entities;
    DataDictionary->GetEntities(entities);
    // These look-ups serve the loop below and are emptied at its end. The helper methods treat an
    // empty one as a sign to ask the data dictionary instead, so they also work when called
    // outside this loop.
    m_EntitiesByName.clear();
    for (TCRVEntity* entity : entities)
        m_EntitiesByName.insert(entity->GetName().toLower(), entity);
    m_UsedNames.clear();
    // Names of all kinds of objects in the dictionary are collected, not just relationships, so a
    // generated name cannot clash with any of them.
    for (int i = 0; i < DataDictionary->Count(); ++i)
        m_UsedNames.insert(DataDictionary->GetItem(i)->GetName().toLower());
    m_NameCounter = 0;
    if (IsOptionOn(u"RevEngRelationships"_s) && !GetCatalogSQL(crRelationships).isEmpty())
        ReadPragmaForAllTables(crRelationships, ForeignKeyListColumns);
    for (TCRVEntity* entity : entities)
        ImportTableForeignKeys(DataDictionary, entity);
    // The rows are dropped so that a later call reads the keys afresh.
    m_PragmaRows.remove(int(crRelationships));
    m_EntitiesByName.clear();
    m_UsedNames.clear();
}

// The PRAGMA gives one row per column pair; the rows of one key share its "id", so a key over
// two columns is one relationship with two pairs. A key written without its parent's columns
// ("REFERENCES parent") has no "to": it refers to the parent's primary key, in key order.
void TSQLiteConnection::ImportTableForeignKeys(TCRVDataDictionary* DataDictionary, TCRVEntity* Entity)
{
    if (!IsOptionOn(u"RevEngRelationships"_s) || GetCatalogSQL(crRelationships).isEmpty())
        return;
    Guarded(u"Error while retrieving relationships."_s, [&] {
        struct TPairRow
        {
            int Seq = 0;
            QString From, Table, To, OnUpdate, OnDelete;
        };
        // The ordered map collects the rows by key id, which lets the loop below walk the ids from
        // highest to lowest, that is in the order the keys were written.
        std::map<int, QList<TPairRow>> keys;
        for (const QStringList& fields : PragmaRows(crRelationships, Entity->GetName(), ForeignKeyListColumns)) {
            TPairRow row;
            row.Seq = fields[1].toInt();
            row.Table = fields[2];
            row.From = fields[3];
            row.To = fields[4];
            row.OnUpdate = fields[5];
            row.OnDelete = fields[6];
            keys[fields[0].toInt()].append(row);
        }
        const auto find = [&](const QString& Name) {
            return m_EntitiesByName.isEmpty() ? DataDictionary->FindEntityByQualifiedName(Name)
                                              : m_EntitiesByName.value(Name.toLower());
        };
        TCRVEntity* child = find(Entity->GetName());
        const QStringList names = m_ForeignKeyNames.value(Entity->GetName());
        // SQLite lists the keys last to first.
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            QList<TPairRow> rows = key->second;
            // Sorting by seq puts the column pairs in key order, since the order of the rows is
            // not relied upon.
            std::sort(rows.begin(), rows.end(),
                      [](const TPairRow& A, const TPairRow& B) { return A.Seq < B.Seq; });
            TCRVEntity* parent = find(rows.first().Table);
            if (!child || !parent)
                continue;
            QList<TCRVAttribute*> parentKey;
            parent->GetPrimaryKeyAttributes(parentKey);
            QList<QPair<TCRVAttribute*, TCRVAttribute*>> pairs;
            for (const TPairRow& row : rows) {
                // One column that cannot be found discards the whole key, because a relationship
                // with part of its pairs would state a different rule. The same happens when a key
                // without parent columns is longer than the parent's primary key.
                TCRVAttribute* childAttribute = FindColumn(child, row.From);
                TCRVAttribute* parentAttribute =
                    row.To.isEmpty() ? (row.Seq < parentKey.size() ? parentKey[row.Seq] : nullptr)
                                     : FindColumn(parent, row.To);
                if (!childAttribute || !parentAttribute) {
                    pairs.clear();
                    break;
                }
                pairs.append(qMakePair(parentAttribute, childAttribute));
            }
            if (pairs.isEmpty())
                continue;
            auto* relationship = NewRelationship(DataDictionary);
            relationship->SetParentObjectID(parent->ID());
            relationship->SetChildObjectID(child->ID());
            // Ids count the keys from the last one written.
            const int written = int(keys.size()) - 1 - key->first;
            const QString name =
                names.size() == int(keys.size()) && written >= 0 ? names[written] : QString();
            relationship->SetNameTemplate(name);
            relationship->FKConstraint->SetNameTemplate(name);
            // The actions belong to the key as a whole and are repeated in each of its rows, so
            // the first row is enough.
            relationship->DeleteRule = quint8(MapReferentialAction(rows.first().OnDelete));
            relationship->UpdateRule = quint8(MapReferentialAction(rows.first().OnUpdate));
            Log(mkInfo, relationship, u"Adding relationship \"%1\"."_s.arg(relationship->GetName()));
            NotifyObjectAdded(relationship);
            for (const auto& pair : pairs)
                relationship->AddPair(pair.first->ID(), pair.second->ID());
        }
    });
}

// A numbered default name as the model would give, found in the names taken so far: the
// model's own search reads the name of every object again for each new relationship.
TCRVRelationship* TSQLiteConnection::NewRelationship(TCRVDataDictionary* DataDictionary)
{
    // Without collected names the model picks the name itself. This is the case when the method
    // runs outside ImportRelationships.
    if (m_UsedNames.isEmpty())
        return DataDictionary->AddNew<TCRVRelationship>(true);
    const QString base = QString(ObjectKindCaptions[okRelationship]);
    QString name;
    // The counter runs on through the whole import: if the numbers 1 and 2 are taken, the first
    // call gives 3 and the next one starts its search at 4.
    do
        name = base + QString::number(++m_NameCounter);
    while (m_UsedNames.contains(name.toLower()));
    m_UsedNames.insert(name.toLower());
    // Passing false leaves out the model's own set-up of a new object, so the name and the ID are
    // set by hand here.
    auto* relationship = DataDictionary->AddNew<TCRVRelationship>(false);
    relationship->SetName(name);
    relationship->SetID(DataDictionary->NewID());
    return relationship;
}

void TSQLiteConnection::StartTransaction()
{
    // A second start inside an open transaction does nothing, so there is no nesting and the first
    // Commit ends it. The flag takes the driver's answer and stays false if the transaction could
    // not be opened.
    if (!m_InTransaction)
        m_InTransaction = Native().Database().transaction();
}

void TSQLiteConnection::Commit()
{
    // A call without an open transaction sends nothing to the database.
    if (m_InTransaction)
        Native().Database().commit();
    m_InTransaction = false;
}

std::unique_ptr<TDBQuery> TSQLiteConnection::CreateQuery()
{
    return std::make_unique<TSQLiteQuery>(this);
}

std::unique_ptr<TDBDataSet> TSQLiteConnection::OpenTable(const QString& TableName)
{
    auto dataSet = std::make_unique<TDBSqlDataSet>(&Native());
    // The name is copied because replace changes the string in place. A double quote inside it is
    // doubled, so a"b is selected as "a""b".
    QString name = TableName;
    dataSet->SQL = QStringList{u"SELECT * FROM \"%1\""_s.arg(name.replace(u"\""_s, u"\"\""_s))};
    return dataSet;
}

void TSQLiteConnection::Connect()
{
    const QString file = DatabaseFile();
    // SQLite would create a missing file on opening, and a mistyped path would then look like an
    // empty database, so the file has to exist beforehand.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw ECRVError(u"Database filename does not exist."_s);
    // QSQLITE has no password; the parameter is only held in memory, never passed on or kept.
    Native().Database().setDatabaseName(file);
    Native().Open();
}

void TSQLiteConnection::Disconnect()
{
    // A transaction left open is rolled back by the close.
    Native().Close();
    m_InTransaction = false;
}

bool TSQLiteConnection::IsConnected()
{
    return Native().IsOpen();
}

// ---- Restructure

bool TSQLiteRestructure::CreateDatabase()
{
    // A script is run on a file the user names later: nothing to make now.
    if (ScriptMode)
        return true;
    auto* connection = static_cast<TSQLiteConnection*>(Connection);
    const QString file = connection->DatabaseFile();
    if (file.isEmpty())
        throw ECRVError(u"No database file is given."_s);
    if (QFileInfo::exists(file)) {
        // Without a handler to ask, the answer counts as no: an existing file is never deleted
        // unasked, and the call ends with an error.
        const bool replace =
            AskYesNoHandler &&
            AskYesNoHandler(
                u"The database file \"%1\" exists. Delete it and create an empty database?"_s.arg(file));
        if (!replace)
            throw ECRVError(u"The database file \"%1\" exists and was kept."_s.arg(file));
        // The file has to be closed first, as some platforms refuse to delete a file that is open.
        connection->Disconnect();
        if (!QFile::remove(file))
            throw ECRVError(u"The database file \"%1\" cannot be deleted."_s.arg(file));
    }
    {
        // Opening a missing file makes it. A separate connection is used because Connect of the
        // main one refuses a path that does not exist yet.
        TDBSqlNativeConnection native(u"QSQLITE"_s);
        native.Database().setDatabaseName(file);
        native.Open();
        native.Close();
    }
    return true;
}

namespace {

// Objects of the two models are paired by ID and exact class, not by name, so a renamed column
// still finds its older self. Returns null for an object that was added or removed.
template <class T> T* Counterpart(const QList<T*>& List, const T* Object)
{
    for (T* item : List)
        if (item->ID() == Object->ID() && typeid(*item) == typeid(*Object))
            return item;
    return nullptr;
}

QList<TCRVAttribute*> AttributesOf(TCRVEntity* Entity)
{
    QList<TCRVAttribute*> list;
    for (int i = 0; i < Entity->Attributes.Count(); ++i)
        list.append(Entity->GetAttribute(i));
    return list;
}

// A null list counts as empty, so callers can pass on the result of a builder without testing it.
QList<TCRVConstraint*> ConstraintsOf(TCRVConstraintsList* List)
{
    QList<TCRVConstraint*> list;
    for (int i = 0; List && i < List->Count(); ++i)
        list.append(static_cast<TCRVConstraint*>(List->GetItem(i)));
    return list;
}

// Every constraint of Old has a counterpart in New, and every one of New has one in Old with
// the same clause.
bool SameConstraints(const QList<TCRVConstraint*>& New, const QList<TCRVConstraint*>& Old)
{
    // The first loop finds dropped constraints, the second added and changed ones. The order of
    // the lists plays no part, and two empty lists are equal.
    for (TCRVConstraint* old : Old)
        if (!Counterpart(New, old))
            return false;
    for (TCRVConstraint* item : New) {
        TCRVConstraint* old = Counterpart(Old, item);
        if (!old || item->GetCompareClauseText() != old->GetCompareClauseText())
            return false;
    }
    return true;
}

} // namespace

bool TSQLiteRestructure::AltersInOneTransaction()
{
    return true;
}

// SQLite's ALTER TABLE cannot change a column's type, key or constraints in place, so such a
// difference leads to a rebuild by RecreateTable. The cheap column tests come first and the
// constraint lists, which have to be built, last.
bool TSQLiteRestructure::MustRecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    const QList<TCRVAttribute*> newColumns = AttributesOf(NewTable);
    const QList<TCRVAttribute*> oldColumns = AttributesOf(OldTable);
    for (TCRVAttribute* column : newColumns)
        if (column->PositionChanged)
            return true;
    for (TCRVAttribute* old : oldColumns)
        if (!Counterpart(newColumns, old))
            return true;
    for (TCRVAttribute* column : newColumns) {
        TCRVAttribute* old = Counterpart(oldColumns, column);
        // An added column alone is no reason for a rebuild. If it brings a foreign key or another
        // constraint along, the comparisons at the end notice that.
        if (!old)
            continue;
        if (column->GetDataType()->GetPhysicalText() != old->GetDataType()->GetPhysicalText() ||
            column->IsPrimaryKey() != old->IsPrimaryKey() || column->IsForeignKey() != old->IsForeignKey() ||
            column->GetDefaultValue() != old->GetDefaultValue() || column->IsNotNull() != old->IsNotNull() ||
            column->GetName() != old->GetName() || column->GetCheckValue() != old->GetCheckValue())
            return true;
    }
    if (!SameConstraints(ConstraintsOf(NewTable->BuildForeignKeyConstraints()),
                         ConstraintsOf(OldTable->BuildForeignKeyConstraints())))
        return true;
    return !SameConstraints(ConstraintsOf(&NewTable->Constraints), ConstraintsOf(&OldTable->Constraints));
}

// Builds the new table beside the old one, copies the data, drops the old table and moves the new
// one into its place. The order matters: the old table must live until the copy is done, and its
// name is free for the rename after it has been dropped.
bool TSQLiteRestructure::RecreateTable(TCRVEntity* NewTable, TCRVEntity* OldTable)
{
    const bool sameName = SameText(NewTable->GetName(), OldTable->GetName());
    const QList<TCRVConstraint*> oldConstraints = ConstraintsOf(OldTable->GetAllConstraints());
    if (!oldConstraints.isEmpty())
        DropObjectList(TDBObjectList(oldConstraints.begin(), oldConstraints.end()));
    const QString finalName = NewTable->GetName();
    // Two tables cannot share a name, so orders is first created as orders_TMP. If the table is
    // being renamed anyway, it gets its final name at once and the rename below falls away.
    if (sameName)
        NewTable->SetName(finalName + u"_TMP"_s);
    // The working name stays only while the rebuild runs, also when a statement throws.
    struct TRestoreName
    {
        TCRVEntity* Table;
        QString Name;
        bool Active;
        ~TRestoreName()
        {
            if (Active)
                Table->SetName(Name);
        }
    } restore{NewTable, finalName, sameName};

    TCRVDatabaseSettings* settings = GetDatabaseSettings();
    RunStatement(TemplateFiller->FillTableTemplate(NewTable, settings->SQLCreateTempTable), NewTable);

    // Both lists grow together, so the n-th target column receives the n-th value. With new
    // columns id, name, added and old columns id, name, just id and name are copied; added appears
    // in neither list.
    QStringList into;
    QStringList select;
    const QList<TCRVAttribute*> oldColumns = AttributesOf(OldTable);
    for (TCRVAttribute* column : AttributesOf(NewTable))
        if (TCRVAttribute* old = Counterpart(oldColumns, column)) {
            into.append(column->GetDDLQualifiedName());
            select.append(CopiedValue(column, old));
        }
    // Asked once and kept, so that the steps before and after the copy are either both run or both
    // left out.
    const bool insertData = UseInsertDataScripts(NewTable, OldTable);
    if (insertData)
        BeforeInsertData(NewTable);
    // The template filler handles the table's own placeholders; the two field lists are known here
    // alone and are put in afterwards, in whatever case the template spells them.
    QString copy = TemplateFiller->FillTableTemplate(NewTable, settings->SQLCopyData);
    copy.replace(u"%intofields%"_s, into.join(u","_s), Qt::CaseInsensitive);
    copy.replace(u"%selectfields%"_s, select.join(u","_s), Qt::CaseInsensitive);
    RunStatement(copy, NewTable);
    if (insertData)
        AfterInsertData(NewTable);

    // Index names are unique across an SQLite database, so the old indexes have to go before new
    // ones of the same name can be made at the end.
    TDBObjectList oldIndexes;
    for (int i = 0; i < OldTable->Indexes.Count(); ++i)
        oldIndexes.append(OldTable->Indexes.GetItem(i));
    if (!oldIndexes.isEmpty())
        DropObjectList(oldIndexes);
    DropObject(OldTable);

    // For the rename the old object briefly plays the table as it now stands in the database,
    // under the working name, while the new object carries the final name. The working name must
    // be copied over before NewTable gives it up.
    if (sameName) {
        const QString oldSchema = OldTable->Schema;
        const QString oldName = OldTable->GetName();
        OldTable->Schema = NewTable->Schema;
        OldTable->SetName(NewTable->GetName());
        NewTable->SetName(finalName);
        // NewTable already has its final name, so the guard has nothing left to restore.
        restore.Active = false;
        RenameTable(NewTable);
        // The old model gets its own schema and name back, since it still describes the database
        // as it was before the change.
        OldTable->Schema = oldSchema;
        OldTable->SetName(oldName);
    }
    // Created last, when the table already has its final name, so that the index statements refer
    // to that and not to the working name.
    for (int i = 0; i < NewTable->Indexes.Count(); ++i)
        AddObject(NewTable->Indexes.GetItem(i));
    return true;
}

void RegisterSQLiteDriver()
{
    // The driver is registered as a factory, so each request for sqlite makes a connection object
    // of its own.
    RegisterDatabaseDriver(u"sqlite"_s, [] { return std::make_unique<TSQLiteConnection>(); });
}
