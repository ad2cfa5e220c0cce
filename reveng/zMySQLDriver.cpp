/*
 * Reads a MySQL or MariaDB database into the data dictionary and supplies the dialect for changing
 * one: row statements, script splitting and restructure steps. An import sends its queries through
 * ForEachRow and must load tables first, because foreign keys and triggers look their tables up in
 * the dictionary and skip those they don't find. Answers that serve several tables or passes are
 * cached in the connection, and Connect and ImportTables clear them through ForgetCatalog. Foreign
 * keys are parsed from the SHOW CREATE TABLE text by the free functions near the top. A failure in
 * one object is caught there, so the others still load.
 */
#include "reveng/zMySQLDriver.h"

#include "ddl/zDBDataSet.h"
#include "ddl/zDBDrivers.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zTextLines.h"

#include <QRegularExpression>
#include <QSqlDatabase>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The client plugin: Qt 6 names it QMARIADB as well as QMYSQL.
QString QtDriver()
{
    // The order is the preference: with both names available, QMARIADB is taken.
    for (const QString& name : {u"QMARIADB"_s, u"QMYSQL"_s})
        if (QSqlDatabase::isDriverAvailable(name))
            return name;
    // With neither plugin there a name is still returned: the constructor tests it again and makes
    // no native connection, and Open puts it into its error message.
    return u"QMYSQL"_s;
}

// A missing data set, a missing field and SQL NULL all give an empty text. A caller that must tell
// NULL from an empty value asks IsNull as well, as ReadColumns does for defaults.
QString Text(const TDBQuery& Query, const QString& Name)
{
    const TDBField* field = Query.DataSet ? Query.DataSet->FindField(Name) : nullptr;
    return field && !field->IsNull() ? field->AsText() : QString();
}

// A field that the answer doesn't have counts as NULL.
bool IsNull(const TDBQuery& Query, const QString& Name)
{
    const TDBField* field = Query.DataSet ? Query.DataSet->FindField(Name) : nullptr;
    return !field || field->IsNull();
}

// Column Index of the row; empty past the last column.
QString Column(const TDBQuery& Query, int Index)
{
    // Only the upper end is tested, so Index must not be negative; the callers here pass 0 or 1.
    const QList<TDBField*> fields = Query.GetFields();
    return Index < fields.size() ? fields[Index]->AsText() : QString();
}

// Null when the entity has no such column. Callers test for it, since a server text can name a
// column that failed to import.
TCRVAttribute* AttributeNamed(TCRVEntity* Entity, const QString& Name)
{
    return static_cast<TCRVAttribute*>(Entity->Attributes.FindByName(Name));
}

// The view's code from CREATE on, without the ALGORITHM, DEFINER and SQL SECURITY clauses.
QString WithoutViewOptions(const QString& Code)
{
    // Example: "CREATE ALGORITHM=MERGE SQL SECURITY DEFINER VIEW `v` AS select 1" becomes "CREATE
    // VIEW `v` AS select 1". What stands between CREATE and the first " VIEW" is cut out by
    // starting again from a new CREATE.
    const qsizetype create = Code.indexOf(u"CREATE "_s, 0, Qt::CaseInsensitive);
    const qsizetype view = Code.indexOf(u" VIEW"_s, 0, Qt::CaseInsensitive);
    // A text without both words in this order is returned untouched, so an empty answer stays
    // empty.
    if (create < 0 || view < 0 || view <= create)
        return Code;
    return u"CREATE"_s + Code.mid(view);
}

} // namespace

// Doubling each backtick keeps a name that contains one a single identifier: a`b becomes `a``b`.
// ReadQuotedIdentifier is the way back.
QString QuoteMySQLName(const QString& Name)
{
    QString name = Name;
    name.replace(u"`"_s, u"``"_s);
    return u"`"_s + name + u"`"_s;
}

// Takes a name off the front of Text and leaves Text behind the closing backtick, so calls can
// follow one another on the same string. Without an opening backtick the result is empty and Text
// is only trimmed; ReadIdentifierList takes that as the end of its list.
QString ReadQuotedIdentifier(QString& Text)
{
    Text = Text.trimmed();
    if (!Text.startsWith(QLatin1Char('`')))
        return QString();
    QString name;
    qsizetype i = 1;
    for (; i < Text.size(); ++i) {
        if (Text[i] == QLatin1Char('`')) {
            // A doubled backtick is one backtick of the name.
            if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('`')) {
                name += QLatin1Char('`');
                // Steps over the second backtick of the pair; otherwise the next turn would take
                // it for the closing one.
                ++i;
                continue;
            }
            break;
        }
        name += Text[i];
    }
    // i stands on the closing backtick, or at the end of the text if there was none. From "`a``b`
    // (`c`)" the name is a`b and " (`c`)" is left; an unclosed name uses up the whole text, as mid
    // past the end is empty.
    Text = Text.mid(i + 1);
    return name;
}

// Reads "(`a`, `b`) REFERENCES `t`" into a and b and leaves " REFERENCES `t`" in Text. Names are
// appended, so List has to come in empty to hold this list alone. Without an opening parenthesis
// List stays as it was.
void ReadIdentifierList(QString& Text, QStringList& List)
{
    Text = Text.trimmed();
    if (!Text.startsWith(QLatin1Char('(')))
        return;
    do {
        // The first turn drops the opening parenthesis and later turns drop the comma: both are
        // one character, so one mid(1) serves for the two.
        Text = Text.mid(1).trimmed();
        const QString name = ReadQuotedIdentifier(Text);
        // A name that is not in backticks ends the list: the text is no column list.
        if (name.isEmpty())
            break;
        List.append(name);
        Text = Text.trimmed();
    } while (!Text.isEmpty() && !Text.startsWith(QLatin1Char(')')));
    // Drops the closing parenthesis; if the text has run out, mid(1) of an empty text is empty
    // again.
    Text = Text.mid(1);
}

// Gives the rule number and cuts the words off Text, so that a following ON UPDATE clause can be
// read. RESTRICT and NO ACTION share the number 1, which is also the answer for words not in the
// table; Text then stays as it was.
int ParseReferentialAction(QString& Text)
{
    static const std::pair<QString, int> actions[] = {
        {u"RESTRICT"_s, 1}, {u"CASCADE"_s, 2}, {u"SET NULL"_s, 3}, {u"NO ACTION"_s, 1}, {u"SET DEFAULT"_s, 4}};
    // No entry is the beginning of another (SET NULL and SET DEFAULT differ after SET), so the
    // order of the table doesn't matter.
    for (const auto& [word, rule] : actions)
        if (StartsWithText(Text, word)) {
            Text = Text.mid(word.size());
            return rule;
        }
    return 1;
}

// Works from left to right, each step cutting what it has read off rest, so the steps must keep
// the order of the clauses. "CONSTRAINT `fk` FOREIGN KEY (`a`) REFERENCES `t` (`id`) ON DELETE
// CASCADE" gives the name fk, child column a, parent table t, parent column id and DeleteRule 2.
// On false, Key may be partly filled and must not be used.
bool ParseMySQLForeignKeyLine(const QString& Line, TMySQLForeignKey& Key)
{
    QString rest = Line.trimmed();
    // Cuts Word off the front of rest only if it stands there. On false rest is unchanged, so an
    // optional clause can be tried without losing the place.
    auto take = [&](const QString& Word) {
        if (!StartsWithText(rest, Word))
            return false;
        rest = rest.mid(Word.size());
        return true;
    };
    // A fresh key, so nothing of an earlier line stays in it and a clause that the line lacks
    // keeps the value a new TMySQLForeignKey holds.
    Key = TMySQLForeignKey();
    if (!take(u"CONSTRAINT "_s))
        return false;
    Key.Name = ReadQuotedIdentifier(rest);
    rest = rest.trimmed();
    if (!take(u"FOREIGN KEY"_s))
        return false;
    ReadIdentifierList(rest, Key.ChildColumns);
    rest = rest.trimmed();
    if (!take(u"REFERENCES"_s))
        return false;
    Key.ParentTable = ReadQuotedIdentifier(rest);
    ReadIdentifierList(rest, Key.ParentColumns);
    rest = rest.trimmed();
    // Either clause may be missing. ON DELETE is tried first because the server writes it before
    // ON UPDATE.
    if (take(u"ON DELETE "_s)) {
        Key.DeleteRule = ParseReferentialAction(rest);
        rest = rest.trimmed();
    }
    if (take(u"ON UPDATE "_s))
        Key.UpdateRule = ParseReferentialAction(rest);
    // ImportRelationships pairs the columns by position and indexes both lists with one counter,
    // so an empty list or lists of unequal length are refused here. A trailing comma after the
    // clauses does no harm, as the rest of the line isn't looked at.
    return !Key.ChildColumns.isEmpty() && Key.ChildColumns.size() == Key.ParentColumns.size();
}

// ---- Query

QString TMySQLQuery::GetParamMarker(TCRVAttribute* Attribute)
{
    // The insert, update and key texts below all take their markers from here, so a geometry
    // column is handled alike in each of them.
    const QString marker = TDBSqlQuery::GetParamMarker(Attribute);
    // GeomFromText is gone from today's servers; ST_GeomFromText is its name there.
    if (Attribute && Attribute->GetDataType() && Attribute->GetDataType()->DataType == u"GEOMETRY"_s)
        return u"ST_GeomFromText("_s + marker + u")"_s;
    return marker;
}

QString TMySQLQuery::ColumnName(TCRVAttribute* Attribute) const
{
    const QString name = Attribute->GetName();
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    // A name with a blank in it, or one found among the settings' reserved words in any letter
    // case, needs backticks, or the server would not read it as a name. Without settings only the
    // blank is tested.
    if (name.contains(QLatin1Char(' ')) || (settings && settings->ReservedWords.contains(name, Qt::CaseInsensitive)))
        return QuoteMySQLName(name);
    return Attribute->GetDMLQualifiedName();
}

// Joins one condition per key column with AND. A column in NullKeyAttributes gets IS NULL, because
// "= NULL" matches no row in SQL, and it has no marker, so there is no value to bind for it. With
// the key (a, b) and b null the text is " WHERE a = ", the marker of a, and " AND b IS NULL".
QString TMySQLQuery::KeyCondition(TCRVEntity* Table, const QList<TCRVAttribute*>& Keys,
                                  const TDBAttributeList& NullKeyAttributes)
{
    // Without a key the statement would change or delete every row of the table.
    if (Keys.isEmpty())
        throw ECRVError(u"The table \"%1\" has no key to find a row by."_s.arg(Table->GetName()));
    QStringList conditions;
    for (TCRVAttribute* key : Keys)
        conditions << (NullKeyAttributes.contains(key) ? ColumnName(key) + u" IS NULL"_s
                                                       : ColumnName(key) + u" = "_s + GetParamMarker(key));
    return u" WHERE "_s + conditions.join(u" AND "_s);
}

QString TMySQLQuery::BuildInsertStatement(TCRVEntity* Table, const TDBAttributeList& Attributes)
{
    QStringList names;
    QStringList markers;
    // Names and markers grow in the same turn, so the marker at a position belongs to the column
    // at that position.
    for (TCRVAttribute* attribute : Attributes) {
        names << ColumnName(attribute);
        markers << GetParamMarker(attribute);
    }
    // With no attributes the text ends in "() VALUES ()", which MySQL takes as a row made of
    // defaults.
    return u"INSERT INTO "_s + Table->GetDMLQualifiedName() + u" ("_s + names.join(u","_s) + u")"_s +
           u" VALUES "_s + u"("_s + markers.join(u","_s) + u")"_s;
}

QString TMySQLQuery::BuildUpdateStatement(TCRVEntity* Table, const TDBAttributeList& SetAttributes,
                                          const TDBAttributeList& NullKeyAttributes,
                                          const TDBAttributeList& KeyAttributes)
{
    // SET comes before the key condition, so the markers of the new values stand in the text
    // before those of the key. Mind the arguments: this method takes the null keys before the
    // keys, KeyCondition the other way round.
    QStringList assignments;
    for (TCRVAttribute* attribute : SetAttributes)
        assignments << ColumnName(attribute) + u" = "_s + GetParamMarker(attribute);
    return u"UPDATE "_s + Table->GetDMLQualifiedName() + u" SET "_s + assignments.join(u","_s) +
           KeyCondition(Table, KeyAttributes, NullKeyAttributes);
}

QString TMySQLQuery::BuildDeleteStatement(TCRVEntity* Table, const TDBAttributeList& NullKeyAttributes,
                                          const TDBAttributeList& KeyAttributes)
{
    // The key columns in the table's column order.
    QList<TCRVAttribute*> keys;
    // KeyAttributes only says which columns count. One that isn't among the table's own attributes
    // drops out here, and if none is left KeyCondition throws instead of letting a DELETE without
    // WHERE through.
    for (int i = 0; i < Table->Attributes.Count(); ++i)
        if (KeyAttributes.contains(Table->GetAttribute(i)))
            keys << Table->GetAttribute(i);
    return u"DELETE FROM "_s + Table->GetDMLQualifiedName() + KeyCondition(Table, keys, NullKeyAttributes);
}

// ---- Script

void TMySQLScript::RemoveScriptComments()
{
    // One pass for comments and literals, so a "#" or "--" inside a double-quoted text or a
    // backtick name is no comment. Literals in apostrophes or double quotes, where a backslash
    // escapes the next character and a doubled quote is one quote, go into the string table.
    const QString text = ScriptText;
    // The result grows beside the source, which is only read, so a placeholder put into it is
    // never scanned again.
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    // True from the opening of a version comment whose code is kept up to its closing mark, so
    // that this mark is dropped and not copied.
    bool versioned = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A null character past the end, so the tests for two-character marks need no check of the
        // bounds.
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('`')) {
            // A backtick name stays; its own table entry is made by the base.
            qsizetype close = text.indexOf(QLatin1Char('`'), i + 1);
            // A name that is never closed runs to the end of the text and is copied whole.
            if (close < 0)
                close = n - 1;
            // A doubled backtick ends one piece and opens the next at once: `a``b` is copied as
            // `a` and `b` with nothing lost between them.
            result.append(QStringView(text).mid(i, close - i + 1));
            i = close;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Stays -1 until the quote that ends the literal is found. In 'it''s' the two quotes
            // in the middle are skipped as a pair and the last one closes; in 'a\'b' the backslash
            // takes the quote behind it along.
            qsizetype close = -1;
            for (qsizetype j = i + 1; j < n && close < 0; ++j) {
                if (text[j] == QLatin1Char('\\'))
                    ++j;
                else if (text[j] == c && j + 1 < n && text[j + 1] == c)
                    ++j;
                else if (text[j] == c)
                    close = j;
            }
            if (close < 0) {
                // An open literal is left as it stands for the reader to report.
                result.append(QStringView(text).mid(i));
                break;
            }
            // The table gets the raw text between the quotes, escapes included, and the kind of
            // quote: 0 for apostrophes, 1 for double quotes. Index 7 leaves %s7% in the script, so
            // a ";" within the literal can't end a statement in SplitScriptText.
            const int index =
                AddToStringTable(text.mid(i + 1, close - i - 1), c == QLatin1Char('\'') ? 0 : 1, StringTable);
            result.append(u"%s"_s + QString::number(index) + u"%"_s);
            i = close;
        } else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && next == QLatin1Char('-') &&
                                             (i + 2 >= n || text[i + 2].isSpace()))) {
            // To the end of the line; the line break stays.
            while (i + 1 < n && text[i + 1] != QLatin1Char('\r') && text[i + 1] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // "/*!50003 CREATE*/" is code for servers from that version on, as the dump tools
            // write triggers and views: its text stays. A version no server has is a comment.
            qsizetype code = i + 2;
            if (code < n && text[code] == QLatin1Char('M') && code + 1 < n &&
                text[code + 1] == QLatin1Char('!'))
                ++code;
            if (!versioned && code < n && text[code] == QLatin1Char('!')) {
                qsizetype digits = code + 1;
                while (digits < n && text[digits].isDigit())
                    ++digits;
                if (text.mid(code + 1, digits - code - 1).toLongLong() < 999999) {
                    versioned = true;
                    // A blank takes the place of the mark, so that words on both sides of it don't
                    // grow together.
                    result.append(QLatin1Char(' '));
                    i = digits - 1;
                    continue;
                }
            }
            const qsizetype close = text.indexOf(u"*/"_s, i + 2);
            // Goes to the slash of the closing mark. Without a closing mark i becomes n, which
            // ends the loop, and the rest of the text counts as comment.
            i = close < 0 ? n : close + 1;
            result.append(QLatin1Char(' '));
        } else if (versioned && c == QLatin1Char('*') && next == QLatin1Char('/')) {
            versioned = false;
            ++i;
            result.append(QLatin1Char(' '));
        } else {
            result.append(c);
        }
    }
    SetScriptText(std::move(result));
}

void TMySQLScript::SplitScriptText()
{
    // Needs RemoveScriptComments to have run: a delimiter within a comment would otherwise end a
    // statement. The list is emptied first, so a second call doesn't add to the results of the
    // first.
    StatementList.clear();
    // Literals and names are tokens by now: the delimiter ends a statement wherever it stands.
    QString delimiter = u";"_s;
    QString statement;
    auto add = [&] {
        // Blank text makes no entry, so ";;" gives no empty statement. The buffer is cleared in
        // either case, ready for the next one.
        const QString sql = statement.trimmed();
        if (!sql.isEmpty())
            StatementList.push_back(std::make_unique<TCRVStatement>(TCRVStatement{sql}));
        statement.clear();
    };
    TTextLines lines(ScriptText);
    QStringView line;
    while (lines.Next(line)) {
        const QStringView trimmed = line.trimmed();
        // DELIMITER is a command for the client and the server doesn't know it, so the line itself
        // goes into no statement. The first test needs the blank behind the word; the second
        // catches the word alone on its line.
        if (SameText(trimmed.left(10), u"DELIMITER ") || SameText(trimmed, u"DELIMITER")) {
            // What was collected so far ends here, even without a delimiter, because the new one
            // applies only to what follows.
            add();
            // Only the first word counts: "DELIMITER $$ x" sets $$. With no word the delimiter
            // goes back to ";".
            const QString next = trimmed.mid(10).trimmed().toString().section(QLatin1Char(' '), 0, 0);
            delimiter = next.isEmpty() ? u";"_s : next;
            continue;
        }
        qsizetype pos = 0;
        // One line can hold several statements: "a; b; c" adds a and b, and c stays in the buffer
        // for the next lines. The search is made line by line, so a delimiter is not found across
        // a line break.
        for (qsizetype at = line.indexOf(delimiter); at >= 0; at = line.indexOf(delimiter, pos)) {
            statement += line.sliced(pos, at - pos);
            add();
            pos = at + delimiter.size();
        }
        statement += line.sliced(pos);
        // The reader took the line break away; it's put back so that words of neighbouring lines
        // stay apart and a body keeps its layout.
        statement += CRLF;
    }
    // The last statement of a script may end without a delimiter.
    add();
    // A script written without DELIMITER commands cuts compound bodies at their ";".
    JoinCompoundBodies(u";"_s);
}

// ---- Restructure

TCRVAttribute* TMySQLRestructure::AutoNumberedKeyColumn(TCRVEntity* Entity)
{
    // Gives the first auto-numbered column in the order of the key's IDs, or null if there is no
    // effective primary key or none of its columns is numbered. The steps around dropping and
    // adding a key ask it whether they have anything to do.
    if (!Entity || !Entity->PKConstraint || !Entity->PKConstraint->IsEffective())
        return nullptr;
    for (const QString& id : Entity->PKConstraint->GetAttributeIDs()) {
        auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.FindByID(id.toInt()));
        if (attribute && attribute->GetDataType() && attribute->GetDataType()->AutoNumber)
            return attribute;
    }
    return nullptr;
}

// MySQL allows AUTO_INCREMENT only on a column that is part of a key, so while the key is away the
// column has to be written without it. The flag is switched off in the model only for the time of
// ModifyColumn. The column must have a data type and be auto-numbered, because the flag is true
// afterwards in any case.
bool TMySQLRestructure::ModifyWithoutAutoNumber(TCRVAttribute* Attribute)
{
    TCRVDataType* type = Attribute->GetDataType();
    type->SetAutoNumber(false);
    bool result = false;
    try {
        result = ModifyColumn(Attribute);
    } catch (...) {
        // Put back before the exception goes on, or the model would have lost the auto-increment
        // for good.
        type->SetAutoNumber(true);
        throw;
    }
    type->SetAutoNumber(true);
    return result;
}

bool TMySQLRestructure::BeforeDropPrimaryKey(TCRVEntity* Entity)
{
    TCRVAttribute* attribute = AutoNumberedKeyColumn(Entity);
    if (!attribute)
        return false;
    AddRemark(u"Remove autoinc for PK drop"_s);
    // Has to run before the key is dropped: the server refuses to drop a key if that leaves an
    // auto-increment column without one. The model keeps its flag, which AfterAddPrimaryKey relies
    // on.
    ModifyWithoutAutoNumber(attribute);
    return true;
}

// Between the drop and the new key a change of the column must not bring AUTO_INCREMENT in, as the
// server would refuse it. AfterAddPrimaryKey writes it once the key is there; other columns are
// modified as usual.
bool TMySQLRestructure::ModifyColumnAfterPrimaryKeyDrop(TCRVAttribute* Attribute)
{
    if (Attribute && Attribute->GetDataType() && Attribute->GetDataType()->AutoNumber)
        return ModifyWithoutAutoNumber(Attribute);
    return ModifyColumn(Attribute);
}

bool TMySQLRestructure::AfterAddPrimaryKey(TCRVEntity* Entity)
{
    TCRVAttribute* attribute = AutoNumberedKeyColumn(Entity);
    if (!attribute)
        return false;
    // The flag is still set in the model, so writing the column once more gives it back its
    // auto-increment, now that a key covers it.
    ModifyColumn(attribute);
    return true;
}

namespace {

// The name MariaDB gives a table check made without one: CONSTRAINT_ and its place among the
// table's unnamed checks as the table's script writes them. Empty for other checks.
QString ServerCheckName(TCRVConstraint* Constraint)
{
    TCRVEntity* table = Constraint->GetOwnerEntity();
    if (!table || Constraint->ConstraintLevel != clTable || Constraint->ConstraintType != ctCheck)
        return QString();
    // Counts unnamed checks only. With the checks x, unnamed, unnamed in this order the last one
    // is CONSTRAINT_2, as x takes no number. The count depends on the order of Constraints, so
    // that must match the order in which the table was created.
    int place = 0;
    for (int i = 0; i < table->Constraints.Count(); ++i) {
        TCRVConstraint* check = table->GetConstraint(i);
        if (check->ConstraintType != ctCheck || !TrimControl(check->GetName()).isEmpty())
            continue;
        ++place;
        if (check == Constraint)
            return u"CONSTRAINT_%1"_s.arg(place);
    }
    return QString();
}

} // namespace

// A check without a name in the model still has one on the server, and it can only be dropped by
// it. The server's name is lent to the constraint while the base builds the drop.
bool TMySQLRestructure::DropCheckConstraint(TCRVConstraint* Constraint)
{
    const QString name =
        Constraint && TrimControl(Constraint->GetName()).isEmpty() ? ServerCheckName(Constraint) : QString();
    // Named checks, checks that belong to no table, and null go to the base unchanged.
    if (name.isEmpty())
        return TDBRestructure::DropCheckConstraint(Constraint);
    // Kept to be restored on both ways out, with and without an exception; otherwise the check
    // would carry the server's name in the model from then on.
    const QString kept = Constraint->NameTemplate();
    Constraint->SetNameTemplate(name);
    bool result = false;
    try {
        result = TDBRestructure::DropCheckConstraint(Constraint);
    } catch (...) {
        Constraint->SetNameTemplate(kept);
        throw;
    }
    Constraint->SetNameTemplate(kept);
    return result;
}

// ---- Connection

TMySQLConnection::TMySQLConnection()
{
    // Without the plugin NativeConnection stays null. Open then throws, IsConnected gives false,
    // and Disconnect and the transaction methods do nothing.
    if (QSqlDatabase::isDriverAvailable(QtDriver()))
        NativeConnection = std::make_unique<TDBSqlNativeConnection>(QtDriver());
    Restructure = std::make_unique<TMySQLRestructure>(this);
    // Named with its class, because a virtual call in a constructor reaches no further than this
    // class anyway.
    SharedQuery = TMySQLConnection::CreateQuery();
}

TMySQLConnection::~TMySQLConnection()
{
    // Closes first and then lets the shared query go before the native connection, as queries of
    // Qt should not outlive the connection they work on.
    Disconnect();
    SharedQuery.reset();
    NativeConnection.reset();
    Restructure.reset();
}

QString TMySQLConnection::DatabaseName() const
{
    // Taken from the parameters and not asked from the server. Catalog queries bind it as :DB, so
    // it has to name the database that Connect opened.
    return Parameters.GetValue(u"DatabaseName"_s);
}

bool TMySQLConnection::ReadsInformationSchema() const
{
    // Decided by the last character of DBID alone. An ID ending in 3 or 4 turns off the column
    // details, the check constraints and the triggers.
    return !DBID.endsWith(u"3"_s, Qt::CaseInsensitive) && !DBID.endsWith(u"4"_s, Qt::CaseInsensitive);
}

QString TMySQLConnection::GetDisplayName()
{
    return DatabaseName() + u" on "_s + Parameters.GetValue(u"Host"_s);
}

void TMySQLConnection::StartTransaction()
{
    // The cast gives null for a missing connection as well as for one of another type, so one test
    // covers both.
    if (auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get()))
        if (native->IsOpen())
            native->Database().transaction();
}

void TMySQLConnection::Commit()
{
    if (auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get()))
        if (native->IsOpen())
            native->Database().commit();
}

std::unique_ptr<TDBQuery> TMySQLConnection::CreateQuery()
{
    return std::make_unique<TMySQLQuery>(this);
}

std::unique_ptr<TDBScript> TMySQLConnection::CreateScript()
{
    return std::make_unique<TMySQLScript>(this);
}

// Takes the settings from Parameters at each call, so a change there counts from the next opening.
// Database may be empty: ConnectToServer logs on that way without choosing one.
void TMySQLConnection::Open(const QString& Database)
{
    auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get());
    if (!native)
        throw ECRVError(u"The database client \"%1\" is not installed."_s.arg(QtDriver()));
    QSqlDatabase database = native->Database();
    database.setHostName(Parameters.GetValue(u"Host"_s));
    bool ok = false;
    // A missing or unreadable port leaves ok false, and the connection goes to 3306, the standard
    // port of MySQL.
    const int port = Parameters.GetValue(u"Port"_s).trimmed().toInt(&ok);
    database.setPort(ok ? port : 3306);
    database.setDatabaseName(Database);
    database.setUserName(Parameters.GetValue(u"UserName"_s));
    database.setPassword(Parameters.GetValue(u"Password"_s));
    // Limits the wait for a host that doesn't answer to 10 seconds.
    database.setConnectOptions(u"MYSQL_OPT_CONNECT_TIMEOUT=10"_s);
    native->Open();
    // Queries made before the connection opened are bound to it again.
    SharedQuery = CreateQuery();
}

void TMySQLConnection::ForgetCatalog()
{
    // Flags and data have to go together: a flag left set over an emptied cache would make the
    // next read find nothing and not ask the server.
    m_TableStatus.clear();
    m_TableStatusRead = false;
    m_ColumnDetails.clear();
    m_ColumnDetailsRead = false;
    m_DefaultEngine.clear();
    m_Checks.clear();
    m_ChecksRead = false;
    m_CreateTableTexts.clear();
    // The pointer only serves for comparison, but a new entity could get the address of a deleted
    // one and would then be given its index rows.
    m_IndexRowsOf = nullptr;
    m_IndexRows.clear();
}

void TMySQLConnection::Connect()
{
    // The parameters may lead to another database by now, whose tables can have the same names as
    // those in the caches.
    ForgetCatalog();
    Open(DatabaseName());
}

void TMySQLConnection::ConnectToServer(QStringList* DatabaseNames)
{
    // Logs on without a database, so the list can be had before one is chosen. With a null
    // DatabaseNames the call stops after the logon.
    Open(QString());
    if (!DatabaseNames)
        return;
    DatabaseNames->clear();
    ForEachRow(u"SHOW DATABASES"_s, {}, [&](const TDBQuery& Query) { DatabaseNames->append(Column(Query, 0)); });
}

void TMySQLConnection::Disconnect()
{
    if (auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get()))
        native->Close();
}

bool TMySQLConnection::IsConnected()
{
    auto* native = dynamic_cast<TDBSqlNativeConnection*>(NativeConnection.get());
    return native && native->IsOpen();
}

void TMySQLConnection::ForEachRow(const QString& SQL, const TArguments& Arguments,
                                  const std::function<void(const TDBQuery& Query)>& Row)
{
    RunCatalogText(SQL, Arguments, Row);
}

// The second column of SHOW FULL TABLES gives the kind, which keeps views out of the list; in an
// answer with one column each name counts as a table. A server that refuses the FULL form is asked
// again with plain SHOW TABLES. Names are appended, so List should come in empty.
void TMySQLConnection::GetTableNames(QStringList& List, bool)
{
    try {
        ForEachRow(u"show full tables"_s, {}, [&](const TDBQuery& Query) {
            if (Query.GetFields().size() < 2 || Column(Query, 1).toUpper() == u"BASE TABLE"_s)
                List.append(Column(Query, 0));
        });
    } catch (const std::exception&) {
        ForEachRow(u"show tables"_s, {}, [&](const TDBQuery& Query) { List.append(Column(Query, 0)); });
    }
}

void TMySQLConnection::GetViewNames(QStringList& List, bool)
{
    List.clear();
    // A one-column answer tells no view from a table: it names no view.
    ForEachRow(u"show full tables"_s, {}, [&](const TDBQuery& Query) {
        if (Query.GetFields().size() >= 2 && Column(Query, 1).toUpper() == u"VIEW"_s)
            List.append(Column(Query, 0));
    });
}

void TMySQLConnection::GetProcedureNames(QStringList& List, bool)
{
    List.clear();
    ForEachRow(u"SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = :DB ORDER BY "
               u"ROUTINE_NAME"_s,
               {{u"DB"_s, DatabaseName()}}, [&](const TDBQuery& Query) { List.append(Column(Query, 0)); });
}

QString TMySQLConnection::CleanTableComment(const QString& Comment)
{
    if (Comment.trimmed().isEmpty())
        return Comment;
    // InnoDB of older servers adds notes to the comment, split by ";". "Orders; InnoDB free: 4096
    // kB" gives "Orders": the first part without a note is the result. Notes on foreign keys are
    // known by REFER or a backtick. If each part is a note, the result is empty.
    QString result;
    for (const QString& part : Comment.split(QLatin1Char(';'))) {
        const QString upper = part.toUpper();
        if (!upper.contains(u"INNODB FREE"_s) && !upper.contains(u" REFER "_s) && !part.contains(QLatin1Char('`'))) {
            result = part;
            break;
        }
    }
    if (result.endsWith(QLatin1Char(';')))
        result.chop(1);
    return result;
}

void TMySQLConnection::ImportTables(TCRVDataDictionary* DataDictionary)
{
    // Each import reads the catalog anew, so changes made on the server since the last one are
    // seen.
    ForgetCatalog();
    try {
        QStringList names;
        GetTableNames(names, false);
        for (const QString& name : std::as_const(names)) {
            if (!IsTableSelected(name))
                continue;
            // Each table has a try of its own: a failure is logged and the loop goes on with the
            // next name.
            try {
                auto* entity = DataDictionary->AddNew<TCRVEntity>(true);
                entity->SetName(name);
                Log(mkInfo, entity, u"Adding table \"%1\"."_s.arg(entity->GetName()));
                NotifyObjectAdded(entity);
                // The order of these calls counts. Columns must exist before the indexes, the
                // primary key and the checks can find them by name, and ReadColumnDetails compares
                // with the table collation that ReadTableStatus has put into m_TableStatus.
                // ReadIndexes also fetches the rows that ReadPrimaryKey uses.
                ReadTableStatus(entity);
                ReadColumns(entity);
                ReadIndexes(entity);
                ReadPrimaryKey(entity);
                ReadColumnDetails(entity);
                ReadCheckConstraints(entity);
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving table \"%1\"."_s.arg(name) + ErrorText(e));
            }
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving tables."_s + ErrorText(e));
    }
}

void TMySQLConnection::ReadTableStatus(TCRVEntity* Entity)
{
    // One SHOW TABLE STATUS serves every table of the import.
    if (!m_TableStatusRead) {
        ForEachRow(u"show table status"_s, {}, [&](const TDBQuery& Query) {
            // Field names are turned to upper case because the lookups below ask for upper-case
            // keys. The whole row is kept, since servers differ in the columns they send, such as
            // TYPE or ENGINE.
            QHash<QString, QString> row;
            for (TDBField* field : Query.GetFields())
                row.insert(field->FieldName().toUpper(), field->IsNull() ? QString() : field->AsText());
            const QString name = row.value(u"NAME"_s).toLower();
            // If two names differ only in case, the first row stays.
            if (!m_TableStatus.contains(name))
                m_TableStatus.insert(name, row);
        });
        // The default engine is an extra. On a server that doesn't know the variable
        // m_DefaultEngine stays empty, so a table's engine doesn't match it and is written out.
        try {
            ForEachRow(u"select @@default_storage_engine"_s, {},
                       [&](const TDBQuery& Query) { m_DefaultEngine = Column(Query, 0); });
        } catch (const std::exception&) {
        }
        // Set only after the status rows are in: if that query throws, the next table tries again.
        m_TableStatusRead = true;
    }
    const auto found = m_TableStatus.constFind(Entity->GetName().toLower());
    if (found == m_TableStatus.constEnd())
        return;
    if (found->contains(u"TYPE"_s))
        Entity->TableOptions = u"TYPE = "_s + found->value(u"TYPE"_s).toUpper();
    // A table of the server's own engine was made without one.
    else if (found->contains(u"ENGINE"_s) &&
             found->value(u"ENGINE"_s).compare(m_DefaultEngine, Qt::CaseInsensitive) != 0)
        Entity->TableOptions = u"ENGINE = "_s + found->value(u"ENGINE"_s).toUpper();
    // The next number of an auto-increment column, as the dump tools write it; every table starts at 1.
    bool counted = false;
    const qint64 next = found->value(u"AUTO_INCREMENT"_s).toLongLong(&counted);
    // counted is false for NULL or a missing column, as an empty text is no number. A next number
    // of 8 on a MyISAM table, with another engine as default, gives "ENGINE = MYISAM
    // AUTO_INCREMENT = 8"; 1 adds nothing.
    if (counted && next > 1) {
        QString& options = Entity->TableOptions;
        options += (options.isEmpty() ? u""_s : u" "_s) + u"AUTO_INCREMENT = "_s + QString::number(next);
    }
    Entity->Comment = CleanTableComment(found->value(u"COMMENT"_s));
}

QString TMySQLConnection::CreateTableText(const QString& Table)
{
    // The column pass and the foreign keys read the same text.
    const auto found = m_CreateTableTexts.constFind(Table);
    if (found != m_CreateTableTexts.constEnd())
        return *found;
    QString text;
    // The first column of the answer is the table's name, the second the statement.
    ForEachRow(u"show create table "_s + QuoteMySQLName(Table), {},
               [&](const TDBQuery& Query) { text = Column(Query, 1); });
    // Reached only if the query didn't throw, so a failure isn't remembered and the next caller
    // asks again.
    m_CreateTableTexts.insert(Table, text);
    return text;
}

void TMySQLConnection::ReadColumns(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    try {
        // Set when a TIMESTAMP column turns up; without one the CREATE TABLE text isn't read in
        // this method.
        bool timestamps = false;
        ForEachRow(u"show columns from "_s + QuoteMySQLName(table), {}, [&](const TDBQuery& Query) {
            // Declared outside the try so the error message can name the column.
            QString name;
            try {
                auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
                name = Text(Query, u"FIELD"_s).trimmed();
                attribute->SetName(name);
                Log(mkInfo, attribute, u"Adding column \"%1.%2\"."_s.arg(table, name));
                // The server answers YES or NO; whatever doesn't begin with Y makes the column NOT
                // NULL.
                attribute->SetNotNull(!Text(Query, u"NULL"_s).toUpper().startsWith(QLatin1Char('Y')));
                // SHOW COLUMNS sends the field name first and the type second, so index 1 is the
                // type.
                QString type = Column(Query, 1);
                // The display width of an integer type is no part of the type (unless it fills
                // with zeros).
                static const QRegularExpression displayWidth(
                    u"^(tinyint|smallint|mediumint|int|integer|bigint)\\(\\d+\\)(?!.*zerofill)"_s,
                    QRegularExpression::CaseInsensitiveOption);
                // "int(11) unsigned" becomes "int unsigned", while "int(5) unsigned zerofill"
                // keeps its width, as there it decides how many zeros are shown. "varchar(20)"
                // isn't in the pattern and keeps its length.
                type.replace(displayWidth, u"\\1"_s);
                QString defaultValue = Text(Query, u"DEFAULT"_s);
                // The server writes CURRENT_DATE and CURRENT_TIMESTAMP of a date or time column as
                // its functions.
                static const QRegularExpression dateType(u"^(date|datetime|timestamp|time)\\b"_s,
                                                         QRegularExpression::CaseInsensitiveOption);
                // Limited to date and time types, because in a text column the same words may be
                // an ordinary default. "current_timestamp()" becomes CURRENT_TIMESTAMP.
                if (dateType.match(type).hasMatch()) {
                    if (defaultValue.compare(u"curdate()"_s, Qt::CaseInsensitive) == 0)
                        defaultValue = u"CURRENT_DATE"_s;
                    else if (defaultValue.startsWith(u"current_timestamp("_s, Qt::CaseInsensitive))
                        defaultValue = u"CURRENT_TIMESTAMP"_s;
                }
                attribute->SetDefaultValue(defaultValue);
                // Empty but not NULL means that the default is the empty text. It's written as two
                // apostrophes, or it would look like a column without a default.
                if (attribute->GetDefaultValue().isEmpty() && !IsNull(Query, u"DEFAULT"_s))
                    attribute->SetDefaultValue(u"''"_s);
                // Comes before the auto-number flag and the TIMESTAMP test, which both work on the
                // column's data type.
                ParseColumnDefinition(attribute, type);
                if (Text(Query, u"EXTRA"_s).toUpper().contains(u"AUTO_INCREMENT"_s))
                    attribute->GetDataType()->SetAutoNumber(true);
                if (attribute->GetDataType()->DataType.compare(u"TIMESTAMP"_s, Qt::CaseInsensitive) == 0)
                    timestamps = true;
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving column \"%1.%2\"."_s.arg(table, name) + ErrorText(e));
            }
        });
        if (!timestamps)
            return;
        // ON UPDATE is an extra read from another statement: if that fails, the columns read so
        // far stay as they are.
        try {
            const QStringList lines = CreateTableText(table).split(QLatin1Char('\n'));
            // Leaves out the first line, the CREATE TABLE head, and the last, the closing
            // parenthesis with the table options. An empty text splits into one line, and the loop
            // doesn't run.
            for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
                QString line = lines[i].trimmed();
                // Today's servers write the type in lower case.
                if (!line.contains(u"TIMESTAMP"_s, Qt::CaseInsensitive) ||
                    !line.toUpper().contains(u"ON UPDATE CURRENT_TIMESTAMP"_s))
                    continue;
                // The name in its backticks: it may hold blanks.
                if (TCRVAttribute* attribute = AttributeNamed(Entity, ReadQuotedIdentifier(line)))
                    attribute->AttributeOptions = u"ON UPDATE CURRENT_TIMESTAMP"_s;
            }
        } catch (const std::exception&) {
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving columns for table \"%1\"."_s.arg(table) + ErrorText(e));
    }
}

// The reference is to the shared member, so it holds only until the rows of another entity are
// read or ForgetCatalog runs.
const std::vector<TMySQLConnection::TIndexRow>& TMySQLConnection::IndexRows(TCRVEntity* Entity)
{
    // The indexes and the primary key of a table come from one SHOW INDEX.
    if (m_IndexRowsOf == Entity)
        return m_IndexRows;
    // No owner while the rows are being read: if the query throws halfway, the partial rows aren't
    // taken for a full answer by the next call.
    m_IndexRowsOf = nullptr;
    std::vector<TIndexRow>& rows = m_IndexRows;
    rows.clear();
    ForEachRow(u"show index from "_s + QuoteMySQLName(Entity->GetName()), {}, [&](const TDBQuery& Query) {
        // A missing Non_unique reads as not unique, and a missing Seq_in_index as 0, which
        // ReadIndexes treats like the first column of an index.
        rows.push_back({Text(Query, u"Key_name"_s), Text(Query, u"Column_name"_s), Text(Query, u"Collation"_s),
                        Text(Query, u"Index_type"_s), Text(Query, u"Non_unique"_s) != u"0"_s,
                        Text(Query, u"Seq_in_index"_s).toInt()});
    });
    m_IndexRowsOf = Entity;
    return rows;
}

void TMySQLConnection::ReadPrimaryKey(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    try {
        // The server calls each primary key PRIMARY, so there is no name worth keeping.
        Entity->PKConstraint->SetNameTemplate(QString());
        const std::vector<TIndexRow>& rows = IndexRows(Entity);
        if (!rows.empty())
            Log(mkInfo, Entity, u"Adding primary key constraint for \"%1\"."_s.arg(table));
        // Columns join the key in the order of the rows, which gives a key of several columns the
        // server's order. A column already in the key isn't added twice.
        for (const TIndexRow& row : rows)
            if (row.KeyName.toUpper() == u"PRIMARY"_s)
                if (TCRVAttribute* attribute = AttributeNamed(Entity, row.ColumnName))
                    if (!attribute->IsPrimaryKey())
                        Entity->AddToPrimaryKey(attribute);
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving primary key for table \"%1\"."_s.arg(table) + ErrorText(e));
    }
}

// InnoDB makes an index for a foreign key that has none and names it after the constraint.
// ReadIndexes leaves out the names found here, since the foreign key brings such an index itself.
// Name and columns must both match: for the key fk_a on (a) the index fk_a (a) is left out, but
// fk_a (a, b) is imported.
QSet<QString> TMySQLConnection::ForeignKeyIndexNames(TCRVEntity* Entity)
{
    // Index names are case-blind on the server.
    QHash<QString, QStringList> columns;
    QSet<QString> unique;
    for (const TIndexRow& row : IndexRows(Entity))
        if (row.KeyName.toUpper() != u"PRIMARY"_s) {
            columns[row.KeyName.toLower()].append(row.ColumnName);
            // A unique index also restricts the data, so it's imported even if its name and
            // columns match a foreign key.
            if (!row.NonUnique)
                unique.insert(row.KeyName.toLower());
        }
    QSet<QString> result;
    if (columns.isEmpty())
        return result;
    QString text;
    try {
        text = CreateTableText(Entity->GetName());
    } catch (const std::exception&) {
        // Without the text no index can be told to belong to a foreign key, so all of them are
        // imported.
        return result;
    }
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        TMySQLForeignKey key;
        if (!ParseMySQLForeignKeyLine(line, key))
            continue;
        const QString name = key.Name.toLower();
        const auto found = columns.constFind(name);
        // std::equal with both ends given is false for lists of different length, so (a) never
        // matches (a, b). The order of the columns counts too.
        if (found != columns.constEnd() && !unique.contains(name) &&
            std::equal(
                found->begin(), found->end(), key.ChildColumns.begin(), key.ChildColumns.end(),
                [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }))
            result.insert(name);
    }
    return result;
}

void TMySQLConnection::ReadIndexes(TCRVEntity* Entity)
{
    const QString table = Entity->GetName();
    // With codes for column orders in the settings the direction goes to each index column;
    // without them it goes to the index as a whole.
    const bool columnOrders = DatabaseSettings && !DatabaseSettings->idxcolumnordercodes.Codes.isEmpty();
    try {
        const QSet<QString> ofForeignKeys = ForeignKeyIndexNames(Entity);
        for (const TIndexRow& row : IndexRows(Entity)) {
            if (row.KeyName.toUpper() == u"PRIMARY"_s || ofForeignKeys.contains(row.KeyName.toLower()))
                continue;
            TCRVIndex* index = nullptr;
            // An index on (a, b) comes as two rows with the sequence 1 and 2. The first creates
            // the index and the second finds it again by name, so the row with 1 has to come
            // first.
            if (row.Sequence > 1) {
                index = static_cast<TCRVIndex*>(Entity->Indexes.FindByName(row.KeyName));
                if (!index)
                    Log(mkError, nullptr,
                        u"Error while retrieving index \"%1.%2\". Unable to find index in data dictionary."_s.arg(
                            table, row.KeyName));
            } else {
                // If the index can't be made, the row is logged and the loop goes on with the next
                // one.
                try {
                    index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
                    index->SetNameTemplate(row.KeyName);
                    index->IndexType = !row.NonUnique                   ? u"UNIQUE"_s
                                       : row.IndexType == u"FULLTEXT"_s ? u"FULLTEXT"_s
                                                                        : QString();
                    // Only "D" is a descending column: HASH and FULLTEXT indexes hold no order.
                    if (!columnOrders)
                        index->IndexSortOption = row.Collation == u"D"_s ? u"DESC"_s : QString();
                } catch (const std::exception& e) {
                    Log(mkError, nullptr,
                        u"Error while retrieving index \"%1.%2\"."_s.arg(table, row.KeyName) + ErrorText(e));
                }
            }
            if (index)
                if (TCRVAttribute* attribute = AttributeNamed(Entity, row.ColumnName)) {
                    TCRVIndexColumn* column = index->AddColumn(attribute, QString());
                    // A target that orders each column: (a DESC, b) is not all descending.
                    if (columnOrders && column && row.Collation == u"D"_s)
                        column->ColumnSortOption = u"DESC"_s;
                }
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving indexes for table \"%1\"."_s.arg(table) + ErrorText(e));
    }
}

void TMySQLConnection::ReadColumnDetails(TCRVEntity* Entity)
{
    if (!ReadsInformationSchema())
        return;
    // One statement for the whole database: a statement on information_schema per table is slow.
    if (!m_ColumnDetailsRead) {
        ForEachRow(u"SELECT TABLE_NAME, COLUMN_NAME, CHARACTER_SET_NAME, COLLATION_NAME, COLUMN_COMMENT FROM "
                   u"INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = :DB ORDER BY TABLE_NAME, ORDINAL_POSITION"_s,
                   {{u"DB"_s, DatabaseName()}}, [&](const TDBQuery& Query) {
                       m_ColumnDetails[Text(Query, u"TABLE_NAME"_s)].push_back(
                           {Text(Query, u"COLUMN_NAME"_s), Text(Query, u"CHARACTER_SET_NAME"_s),
                            Text(Query, u"COLLATION_NAME"_s), Text(Query, u"COLUMN_COMMENT"_s)});
                   });
        m_ColumnDetailsRead = true;
    }
    // A column in its table's collation was made without one.
    const QString tableCollation = m_TableStatus.value(Entity->GetName().toLower()).value(u"COLLATION"_s);
    for (const TColumnDetails& details : m_ColumnDetails.value(Entity->GetName())) {
        TCRVAttribute* attribute = AttributeNamed(Entity, details.Column);
        if (!attribute)
            continue;
        // In a table with utf8mb4_general_ci a column of the same collation gets neither character
        // set nor collation, and one with utf8mb4_bin gets both. A numeric column has none on the
        // server, so both texts are empty there in either case.
        const bool own = details.Collation.compare(tableCollation, Qt::CaseInsensitive) != 0;
        attribute->GetDataType()->SetCharacterSet(own ? details.CharacterSet : QString());
        attribute->Collate = own ? details.Collation : QString();
        attribute->Comment = details.Comment;
    }
}

void TMySQLConnection::ReadCheckConstraints(TCRVEntity* Entity)
{
    if (!ReadsInformationSchema() || !IsOptionOn(u"RevEngCheckConstraints"_s))
        return;
    // The flag is set before the queries and not after them, so a server that refuses all three
    // statements isn't asked again for each table.
    if (!std::exchange(m_ChecksRead, true)) {
        // MariaDB names each check's table and, from 10.5.10, its level; MySQL keeps check names
        // unique in a database and names their tables in TABLE_CONSTRAINTS. Older servers keep
        // no checks.
        const QString checks =
            u" FROM INFORMATION_SCHEMA.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = :DB ORDER BY "
            u"TABLE_NAME, CONSTRAINT_NAME"_s;
        const QString statements[] = {
            u"SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE, LEVEL"_s + checks,
            u"SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE"_s + checks,
            u"SELECT t.TABLE_NAME, c.CONSTRAINT_NAME, c.CHECK_CLAUSE FROM "
            u"INFORMATION_SCHEMA.CHECK_CONSTRAINTS c "
            u"JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS t ON t.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA AND "
            u"t.CONSTRAINT_NAME = c.CONSTRAINT_NAME AND t.CONSTRAINT_TYPE = 'CHECK' WHERE "
            u"c.CONSTRAINT_SCHEMA = "
            u":DB ORDER BY t.TABLE_NAME, c.CONSTRAINT_NAME"_s};
        // Goes from the fullest answer to the plainest: a server without the LEVEL column refuses
        // the first statement and gets the second, and one whose CHECK_CONSTRAINTS has no
        // TABLE_NAME gets to the third.
        for (const QString& statement : statements) {
            try {
                ForEachRow(statement, {{u"DB"_s, DatabaseName()}}, [&](const TDBQuery& Query) {
                    // Only the first statement asks for LEVEL. After the others Text finds no such
                    // field and gives an empty text, so their checks all count as checks of the
                    // table.
                    m_Checks[Text(Query, u"TABLE_NAME"_s)].push_back(
                        {Text(Query, u"CONSTRAINT_NAME"_s), Text(Query, u"CHECK_CLAUSE"_s),
                         Text(Query, u"LEVEL"_s).compare(u"Column"_s, Qt::CaseInsensitive) == 0});
                });
                // The first statement that runs ends the search, even if it brings no rows: the
                // database then has no checks.
                break;
            } catch (const std::exception&) {
                // Rows of a statement that failed halfway are dropped, or the next one would add
                // the same checks again.
                m_Checks.clear();
            }
        }
    }
    for (const TCheck& check : m_Checks.value(Entity->GetName())) {
        // A column's check is named after its column.
        TCRVAttribute* attribute = check.OfColumn ? AttributeNamed(Entity, check.Name) : nullptr;
        // A check marked as a column's whose column isn't found goes to the table, so the rule
        // isn't lost.
        if (attribute) {
            attribute->SetCheckValue(check.Clause);
            attribute->CheckRule->SetName(check.Name);
        } else {
            AddImportedCheckConstraint(Entity, check.Name, check.Clause, QString());
        }
        Log(mkInfo, Entity, u"Adding check constraint \"%1\"."_s.arg(check.Name));
    }
}

void TMySQLConnection::ImportRelationships(TCRVDataDictionary* DataDictionary)
{
    try {
        QStringList tables;
        GetTableNames(tables, false);
        for (const QString& table : std::as_const(tables)) {
            // Uses the cached text if the import of this table has asked for it already, and reads
            // it from the server otherwise.
            const QStringList lines = CreateTableText(table).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                TMySQLForeignKey key;
                if (!ParseMySQLForeignKeyLine(line, key))
                    continue;
                TCRVEntity* parent = DataDictionary->FindEntityByQualifiedName(key.ParentTable);
                TCRVEntity* child = DataDictionary->FindEntityByQualifiedName(table);
                // Tables that weren't selected are missing from the dictionary, and a relationship
                // needs both ends.
                if (!parent || !child)
                    continue;
                try {
                    // A relationship that already has this name is used again instead of getting a
                    // double: its rules and column pairs are renewed below, while its parent and
                    // child stay as they are.
                    TCRVRelationship* relationship = DataDictionary->FindRelationshipByQualifiedName(key.Name);
                    if (!relationship) {
                        relationship = DataDictionary->AddNew<TCRVRelationship>(true);
                        relationship->SetParentObjectID(parent->ID());
                        relationship->SetChildObjectID(child->ID());
                        relationship->FKConstraint->SetNameTemplate(key.Name);
                        relationship->SetNameTemplate(key.Name);
                        Log(mkInfo, relationship, u"Adding relationship \"%1\"."_s.arg(relationship->GetName()));
                        NotifyObjectAdded(relationship);
                    }
                    // Has to come before AddPair, so that only the pairs read from the server are
                    // left.
                    relationship->RemoveForeignKeyAttributes();
                    relationship->DeleteRule = quint8(key.DeleteRule);
                    relationship->UpdateRule = quint8(key.UpdateRule);
                    // Child column i belongs to parent column i, and the parser has made sure that
                    // both lists have the same length. If a column isn't found on either side,
                    // only this pair is left out.
                    for (int i = 0; i < key.ChildColumns.size(); ++i) {
                        TCRVAttribute* parentAttribute = AttributeNamed(parent, key.ParentColumns[i]);
                        TCRVAttribute* childAttribute = AttributeNamed(child, key.ChildColumns[i]);
                        if (parentAttribute && childAttribute)
                            relationship->AddPair(parentAttribute->ID(), childAttribute->ID());
                    }
                } catch (const std::exception&) {
                }
            }
        }
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving relationships."_s + ErrorText(e));
    }
}

void TMySQLConnection::ImportViews(TCRVDataDictionary* DataDictionary)
{
    // A failure to get the list of views ends this method without a log entry, while a failure in
    // a single view is logged below.
    try {
        QStringList names;
        GetViewNames(names, false);
        for (const QString& name : std::as_const(names)) {
            try {
                auto* view = DataDictionary->AddNew<TCRVView>(true);
                view->SetName(name.trimmed());
                Log(mkInfo, view, u"Adding view \"%1\"."_s.arg(view->GetName()));
                NotifyObjectAdded(view);
                QString code;
                // The second column of the answer holds the statement. If no row comes, code stays
                // empty and so does the view's code.
                ForEachRow(u"SHOW CREATE VIEW "_s + QuoteMySQLName(name), {},
                           [&](const TDBQuery& Query) { code = Column(Query, 1); });
                // The server's text stays as it is: line breaks put in by word would change literals.
                view->Code = WithoutViewOptions(code);
            } catch (const std::exception& e) {
                Log(mkError, nullptr, u"Error while retrieving view \"%1\"."_s.arg(name) + ErrorText(e));
            }
        }
    } catch (const std::exception&) {
    }
}

void TMySQLConnection::ImportProcedures(TCRVDataDictionary* DataDictionary)
{
    QString name;
    try {
        QStringList names;
        GetProcedureNames(names, false);
        // Without routines mysql.proc isn't asked at all, so a server or account that can't read
        // that table gives no error when there is nothing to import.
        if (names.isEmpty())
            return;
        ForEachRow(u"select p.`name`, p.`param_list`, p.`returns`, p.`body`, p.`comment`, p.`type` from "
                   u"`mysql`.`proc` as p where (p.`type` = 'PROCEDURE' or p.`type` = 'FUNCTION') and p.`db` = :DB "
                   u"order by p.`name`"_s,
                   {{u"DB"_s, DatabaseName()}}, [&](const TDBQuery& Query) {
                       name = Text(Query, u"NAME"_s).trimmed();
                       try {
                           auto* procedure = DataDictionary->AddNew<TCRVProcedure>(true);
                           procedure->SetName(name);
                           Log(mkInfo, procedure, u"Adding procedure \"%1\"."_s.arg(name));
                           NotifyObjectAdded(procedure);
                           // The parentheses even without parameters: the server needs them.
                           QString code = (Text(Query, u"TYPE"_s) == u"PROCEDURE"_s ? u"CREATE PROCEDURE %procname%"_s
                                                                                     : u"CREATE FUNCTION %procname%"_s) +
                                          u"("_s + Text(Query, u"PARAM_LIST"_s) + u")"_s;
                           // Only a function has a return type; for a procedure the text is empty
                           // and no RETURNS line is written.
                           const QString returns = Text(Query, u"RETURNS"_s);
                           if (!returns.isEmpty())
                               code += CRLF + u" RETURNS "_s + returns;
                           // mysql.proc keeps the parameters, the return type and the body in
                           // separate columns, so the statement is put together here. A function
                           // with the parameter a INT that returns int gives the lines "CREATE
                           // FUNCTION %procname%(a INT)", " RETURNS int" and the body.
                           procedure->Code = code + CRLF + Text(Query, u"BODY"_s);
                       } catch (const std::exception& e) {
                           Log(mkError, nullptr, u"Error while retrieving procedure \"%1\"."_s.arg(name) + ErrorText(e));
                       }
                   });
    } catch (const std::exception& e) {
        Log(mkError, nullptr, u"Error while retrieving procedures."_s + ErrorText(e));
    }
}

void TMySQLConnection::ImportTriggers(TCRVDataDictionary* DataDictionary)
{
    if (!ReadsInformationSchema())
        return;
    try {
        // Sorting by action_order adds the triggers of a table in the order in which the server
        // fires them; the name settles ties.
        ForEachRow(u"SELECT * FROM information_schema.triggers WHERE event_object_schema = :DB ORDER BY "
                   u"event_object_table, action_order, trigger_name"_s,
                   {{u"DB"_s, DatabaseName()}}, [&](const TDBQuery& Query) {
                       TCRVEntity* entity =
                           DataDictionary->FindEntityByQualifiedName(Text(Query, u"event_object_table"_s).trimmed());
                       // A trigger is a child of its table, so one whose table isn't in the
                       // dictionary is skipped, and tables must be imported before triggers.
                       if (!entity)
                           return;
                       const QString name = Text(Query, u"trigger_name"_s).trimmed();
                       // BEFORE, INSERT and the statement "SET NEW.a = 1" give four lines: "CREATE
                       // TRIGGER %triggername%", "BEFORE INSERT ON %tablename%", "FOR EACH ROW"
                       // and "SET NEW.a = 1".
                       try {
                           auto* trigger =
                               static_cast<TCRVTrigger*>(entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
                           trigger->SetName(name);
                           Log(mkInfo, trigger, u"Adding trigger \"%1.%2\"."_s.arg(entity->GetName(), name));
                           // The table through its placeholder: the filler quotes it, and the code
                           // does not tie itself to the database it was read from.
                           trigger->Code = (u"CREATE TRIGGER %triggername%"_s + CRLF + Text(Query, u"action_timing"_s) +
                                            u" "_s + Text(Query, u"event_manipulation"_s) + u" ON %tablename%"_s +
                                            CRLF + u"FOR EACH ROW"_s + CRLF + Text(Query, u"action_statement"_s))
                                               .trimmed();
                       } catch (const std::exception& e) {
                           Log(mkError, nullptr,
                               u"Error while retrieving trigger \"%1.%2\"."_s.arg(entity->GetName(), name) +
                                   ErrorText(e));
                       }
                   });
    } catch (const std::exception&) {
    }
}

void RegisterMySQLDriver()
{
    // Ties the name mysql to a factory, which makes a new connection at each call and hands its
    // ownership over. This has to run before a driver is asked for by that name.
    RegisterDatabaseDriver(u"mysql"_s, [] { return std::make_unique<TMySQLConnection>(); });
}
