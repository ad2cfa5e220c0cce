/*
 * Gives views, procedures, rules and triggers their own behaviour on top of TCRVCodeObject, and
 * adds two free functions: one lays out SELECT text, the other sorts code objects by what their
 * code names. Names are checked on two paths: ValidateName handles one property and passes no
 * message handler, CheckObject examines the whole object and passes the caller's handler on.
 * Length limits come from the database settings, which may be absent. A trigger differs from the
 * other kinds in that its owning entity supplies both the list its name is checked against and the
 * column it numbers.
 */
#include "model/zCodeObjects.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDatabaseSettings.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zSequence.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The value is never read; the variable exists so that its initialiser registers the four classes
// during static initialisation, before any code looks one up by kind.
const bool g_Registered = [] {
    RegisterObjectKindClass(okView, ClassOf<TCRVView>());
    RegisterObjectKindClass(okProcedure, ClassOf<TCRVProcedure>());
    RegisterObjectKindClass(okRule, ClassOf<TCRVRule>());
    RegisterObjectKindClass(okTrigger, ClassOf<TCRVTrigger>());
    return true;
}();

const TCRVNamedObjectsList* ModelList(const TCRVNamedObject* Object)
{
    return GetOwningModelList(Object);
}

// The pointer to member lets one helper read whichever limit the caller picks. Without settings
// the answer is -1, so callers need no null test of their own.
int MaxLength(const TCRVDatabaseSettings* Settings, qint32 TCRVDatabaseSettings::*Key)
{
    return Settings ? Settings->*Key : -1;
}

// "Comment" is supported when the target enables comments for the kind.
quint8 CommentSupport(const TCRVDatabaseSettings* Settings, bool TCRVDatabaseSettings::*Key)
{
    return Settings && Settings->*Key ? psApplies : psNotSupported;
}

} // namespace

// ---- View

TCRVView::TCRVView(TCRVObject* AOwner) : TCRVCodeObject(AOwner)
{
    ObjectKind = okView;
}

const TCRVNamedObjectClass& TCRVView::ClassType() const
{
    return ClassOf<TCRVView>();
}

quint8 TCRVView::GetPropertySupport(const QString& PropertyName) const
{
    if (SameText(PropertyName, u"Comment"_s))
        return CommentSupport(GetDatabaseSettings(), &TCRVDatabaseSettings::enableviewcomments);
    return TCRVCodeObject::GetPropertySupport(PropertyName);
}

void TCRVView::ValidateName(const QString& PropertyName, const QString& Text)
{
    if (SameText(PropertyName, u"ObjectName"_s))
        CheckName(Text, u"View name"_s, ModelList(this),
                  MaxLength(GetDatabaseSettings(), &TCRVDatabaseSettings::maxviewnamelength), nullptr, false,
                  false);
}

// Passes no name list, unlike ValidateName, and answers false where the other three kinds answer
// true.
bool TCRVView::CheckObject(bool, const TCRVMessageEvent& Handler)
{
    ValidateObjectName(GetPlainQualifiedName(), u"View name"_s, nullptr,
                       MaxLength(GetDatabaseSettings(), &TCRVDatabaseSettings::maxviewnamelength), Handler,
                       false, false);
    return false;
}

// ---- Procedure

TCRVProcedure::TCRVProcedure(TCRVObject* AOwner) : TCRVCodeObject(AOwner)
{
    ObjectKind = okProcedure;
}

const TCRVNamedObjectClass& TCRVProcedure::ClassType() const
{
    return ClassOf<TCRVProcedure>();
}

quint8 TCRVProcedure::GetPropertySupport(const QString& PropertyName) const
{
    if (SameText(PropertyName, u"Comment"_s))
        return CommentSupport(GetDatabaseSettings(), &TCRVDatabaseSettings::enableprocedurecomments);
    return TCRVCodeObject::GetPropertySupport(PropertyName);
}

void TCRVProcedure::ValidateName(const QString& PropertyName, const QString& Text)
{
    if (SameText(PropertyName, u"ObjectName"_s))
        CheckName(Text, u"Procedure name"_s, ModelList(this),
                  MaxLength(GetDatabaseSettings(), &TCRVDatabaseSettings::maxprocedurenamelength), nullptr,
                  false, false);
}

bool TCRVProcedure::CheckObject(bool, const TCRVMessageEvent& Handler)
{
    ValidateObjectName(GetPlainQualifiedName(), u"Procedure name"_s, nullptr,
                       MaxLength(GetDatabaseSettings(), &TCRVDatabaseSettings::maxprocedurenamelength),
                       Handler, false, true);
    return true;
}

// ---- Rule

TCRVRule::TCRVRule(TCRVObject* AOwner) : TCRVCodeObject(AOwner)
{
    // A new rule starts with the first type the settings offer; without settings or types RuleType
    // stays as it was constructed.
    ObjectKind = okRule;
    if (const TCRVDatabaseSettings* settings = GetDatabaseSettings();
        settings && !settings->ruletypes.isEmpty())
        RuleType = settings->ruletypes.first();
}

const TCRVNamedObjectClass& TCRVRule::ClassType() const
{
    return ClassOf<TCRVRule>();
}

QString TCRVRule::GetPropertyValue(const QString& PropertyName) const
{
    if (SameText(PropertyName, u"RuleType"_s))
        return RuleType;
    return TCRVCodeObject::GetPropertyValue(PropertyName);
}

void TCRVRule::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    // The base class sees every property first, RuleType included, and only then is the rule's own
    // field written.
    TCRVCodeObject::SetPropertyValue(PropertyName, Text);
    if (SameText(PropertyName, u"RuleType"_s))
        RuleType = Text;
}

quint8 TCRVRule::GetPropertySupport(const QString& PropertyName) const
{
    // Rules take a comment whatever the settings say; views and procedures depend on a settings
    // flag.
    if (SameText(PropertyName, u"Comment"_s))
        return psApplies;
    return TCRVCodeObject::GetPropertySupport(PropertyName);
}

void TCRVRule::ValidateName(const QString& PropertyName, const QString& Text)
{
    // Rule names share the length limit of procedure names, here and in CheckObject.
    if (SameText(PropertyName, u"ObjectName"_s))
        CheckName(Text, u"Rule name"_s, ModelList(this),
                  MaxLength(GetDatabaseSettings(), &TCRVDatabaseSettings::maxprocedurenamelength), nullptr,
                  false, false);
}

bool TCRVRule::CheckObject(bool, const TCRVMessageEvent& Handler)
{
    ValidateObjectName(GetPlainQualifiedName(), u"Rule name"_s, nullptr,
                       MaxLength(GetDatabaseSettings(), &TCRVDatabaseSettings::maxprocedurenamelength),
                       Handler, false, true);
    return true;
}

void TCRVRule::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVCodeObject::Assign(Source, CopyControls);
    // A source of another class still hands over what the base class copies, and RuleType is then
    // left unchanged.
    if (auto* s = FastDynamicCast<const TCRVRule>(&Source))
        RuleType = s->RuleType;
}

void TCRVRule::AppendXMLContent(QString& XML) const
{
    TCRVCodeObject::AppendXMLContent(XML);
    AppendXMLElement(XML, u"RULETYPE"_s, RuleType);
}

bool TCRVRule::ReadXML(const QString& XML)
{
    const bool result = TCRVCodeObject::ReadXML(XML);
    // An element without RULETYPE empties the field, so the default chosen in the constructor does
    // not survive a read. The result reported is the base class's alone.
    RuleType = TCRVOwnXMLElements(XML).Value(u"RULETYPE"_s, QString());
    return result;
}

// ---- Trigger

TCRVTrigger::TCRVTrigger(TCRVObject* AOwner) : TCRVCodeObject(AOwner)
{
    ObjectKind = okTrigger;
}

const TCRVNamedObjectClass& TCRVTrigger::ClassType() const
{
    return ClassOf<TCRVTrigger>();
}

// Null when the owner is not an entity. The list belongs to the entity, so callers must not keep
// it beyond the entity's life.
const TCRVNamedObjectsList* TCRVTrigger::TriggerList() const
{
    auto* entity = FastDynamicCast<const TCRVEntity>(Owner);
    return entity ? &entity->Triggers : nullptr;
}

// The link is stored only on the column, as TriggerID, so it is found by searching the entity's
// columns; the first match wins. Unlinked columns hold -1, so the search relies on the trigger
// having a different ID.
TCRVAttribute* TCRVTrigger::GetAutonumberAttribute() const
{
    auto* entity = FastDynamicCast<const TCRVEntity>(Owner);
    if (!entity)
        return nullptr;
    for (int i = 0; i < entity->Attributes.Count(); ++i) {
        auto* a = static_cast<TCRVAttribute*>(entity->Attributes.GetItem(i));
        if (a->TriggerID == ID())
            return a;
    }
    return nullptr;
}

// Goes from trigger to column to sequence, and gives null when no column is linked or the column's
// sequence object is not a TCRVSequence.
TCRVSequence* TCRVTrigger::GetAutonumberSequence() const
{
    const TCRVAttribute* a = GetAutonumberAttribute();
    return a ? FastDynamicCast<TCRVSequence>(a->GetSequence()) : nullptr;
}

// Refusal comes as an exception carrying the text for the user; false is never returned, so
// callers must be ready to catch.
bool TCRVTrigger::CanDelete() const
{
    if (GetAutonumberAttribute())
        throw ECRVError(
            u"Unable to delete trigger \"%1\" because one or more attributes are associated with this trigger."_s
                .arg(GetName()));
    return true;
}

void TCRVTrigger::FillDescription(QStringList& Lines) const
{
    Lines.clear();
    Lines.append(GetName());
}

void TCRVTrigger::ValidateName(const QString& PropertyName, const QString& Text)
{
    if (SameText(PropertyName, u"ObjectName"_s))
        CheckName(Text, u"Trigger name"_s, TriggerList(),
                  MaxLength(GetDatabaseSettings(), &TCRVDatabaseSettings::maxtriggernamelength), nullptr,
                  false, false);
}

bool TCRVTrigger::CheckObject(bool, const TCRVMessageEvent& Handler)
{
    CheckName(GetName(), u"Trigger name"_s, TriggerList(),
              MaxLength(GetDatabaseSettings(), &TCRVDatabaseSettings::maxtriggernamelength), Handler, false,
              false);
    // Missing code is reported through the handler but does not change the result, which stays
    // true.
    if (TrimControl(GetCode()).isEmpty())
        ReportMessage(mkError, u"Trigger contains no code."_s, Handler);
    return true;
}

// ---- Layout of view code

namespace {

// Leading blanks become "!" while Edit runs, so that a keyword at the very start of the line
// gets no line break in front of it.
QString EditProtectingIndent(const QString& Line, const std::function<void(QString&)>& Edit)
{
    int indent = 0;
    while (indent < Line.size() && Line[indent] == u' ')
        ++indent;
    // With two leading blanks, "  FROM t" is edited as "!!FROM t", which has no blank before FROM
    // for BreakBefore to match.
    QString text = QString(indent, u'!') + Line.mid(indent);
    Edit(text);
    // Counting from the front works because the edits match only from a blank or a closing
    // parenthesis, so nothing is inserted before or among the marks.
    for (int i = 0; i < indent && i < text.size(); ++i)
        text[i] = u' ';
    return text;
}

// Puts a line break between entries but none after the last, and adds none where an entry already
// ends in one.
void JoinLines(const QStringList& Lines, QString& Result)
{
    Result.clear();
    for (int i = 0; i < Lines.size(); ++i) {
        Result += Lines[i];
        if (i < Lines.size() - 1 && !Lines[i].endsWith(CRLF))
            Result += CRLF;
    }
}

// " KEYWORD " becomes CR LF "KEYWORD ".
void BreakBefore(QString& Text, const char* Keyword)
{
    // The keyword needs a blank on both sides and is matched in any case, but written as given: "a
    // from b" becomes "a", then "FROM b" on a new line.
    const QString k = QString::fromLatin1(Keyword);
    Text.replace(u' ' + k + u' ', CRLF + k + u' ', Qt::CaseInsensitive);
}

// Quoted texts and names ('...', "...", `...`, [...]) become marks of private-use characters
// while the layout runs, so that no replacement changes them.
QString ProtectQuoted(const QString& Text, QStringList& Quoted)
{
    // The two strings run in parallel: the position of an opener is the position of its closer.
    static const QString openers = u"'\"`["_s;
    static const QString closers = u"'\"`]"_s;
    QString result;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype kind = openers.indexOf(Text[i]);
        if (kind < 0) {
            result += Text[i++];
            continue;
        }
        // In 'it''s' the first closer found is at 3; position 4 holds another, so the search
        // resumes at 5 and ends at 6. Brackets, kind 3, end at their first closer.
        qsizetype end = Text.indexOf(closers[kind], i + 1);
        // A doubled quote stays inside.
        while (end >= 0 && kind < 3 && end + 1 < n && Text[end + 1] == closers[kind])
            end = Text.indexOf(closers[kind], end + 2);
        // An unclosed quote takes everything up to the end of the text.
        if (end < 0)
            end = n - 1;
        // The number is the index the text is about to get in Quoted, so the mark must be built
        // before the append.
        result += QChar(0xE000) + QString::number(Quoted.size()) + QChar(0xE001);
        Quoted.append(Text.mid(i, end - i + 1));
        i = end + 1;
    }
    return result;
}

QString RestoreQuoted(const QString& Text, const QStringList& Quoted)
{
    QString result;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A start character without an end character after it is copied as ordinary text. Restored
        // texts go straight to the result and are not scanned again.
        const qsizetype end = Text[i] == QChar(0xE000) ? Text.indexOf(QChar(0xE001), i) : -1;
        if (end < 0) {
            result += Text[i];
            continue;
        }
        result += Quoted.value(Text.mid(i + 1, end - i - 1).toInt());
        i = end;
    }
    return result;
}

} // namespace

void FormatSelectText(const QString& Text, QString& Result)
{
    QStringList quoted;
    QString text;
    // Quoted parts are hidden before comments are removed, so that comment signs inside a literal
    // are not taken for comments.
    RemoveCodeComments(ProtectQuoted(Text, quoted), text);
    text.replace(u'\t', u' ');
    // Old line breaks must go before the commas get theirs, or the new breaks would be flattened
    // too. "SELECT a, b FROM t" ends as three lines: "SELECT a", ",b" and "FROM t".
    text.replace(CRLF, u" "_s);
    text.replace(u","_s, CRLF + u","_s);
    text.remove(u'`');
    // Going from long runs to short ones shrinks what earlier passes leave: 20 blanks become 6 at
    // run 8, then 1 at run 6. Keywords such as "LEFT JOIN" match only with single blanks.
    for (int run = 8; run >= 2; --run)
        text.replace(QString(run, u' '), u" "_s);
    text.replace(u", "_s, u","_s);
    text.replace(u" as "_s, u" AS "_s, Qt::CaseInsensitive);

    QStringList lines;
    for (const QString& line : TextToStringList(text))
        lines.append(EditProtectingIndent(line, [](QString& t) {
            for (const char* k :
                 {"SELECT", "FROM", "WHERE", "ORDER BY", "GROUP BY", "LEFT JOIN", "LEFT OUTER JOIN",
                  "RIGHT JOIN", "RIGHT OUTER JOIN", "LEFT INNER JOIN", "RIGHT INNER JOIN"})
                BreakBefore(t, k);
            t.replace(u") JOIN "_s, u")"_s + CRLF + u"JOIN "_s, Qt::CaseInsensitive);
            t.replace(u" END; "_s, CRLF + u"END;"_s + CRLF, Qt::CaseInsensitive);
            t.replace(u" BEGIN "_s, CRLF + u"BEGIN"_s + CRLF, Qt::CaseInsensitive);
            for (const char* k : {"VAR", "DECLARE", "ON"})
                BreakBefore(t, k);
        }));
    QString formatted;
    JoinLines(lines, formatted);

    lines.clear();
    // The first pass leaves breaks inside single entries, so the text is joined and split again to
    // measure real lines. Quoted parts count with the length of their marks, not their own.
    for (const QString& line : TextToStringList(formatted)) {
        if (line.size() <= 80) {
            lines.append(line);
            continue;
        }
        lines.append(EditProtectingIndent(line, [](QString& t) {
            // The blank before AND and OR is kept, which indents the continuation line by one.
            t.replace(u" AND "_s, CRLF + u" AND "_s, Qt::CaseInsensitive);
            t.replace(u" OR "_s, CRLF + u" OR "_s, Qt::CaseInsensitive);
        }));
    }
    JoinLines(lines, formatted);
    Result = RestoreQuoted(formatted, quoted);
}

QList<TCRVCodeObject*> InOrderOfUse(const QList<TCRVCodeObject*>& Objects)
{
    const int count = int(Objects.size());
    if (count < 2)
        return Objects;
    // Several objects may share a name once quotes and case are dropped, so each name leads to a
    // list of positions.
    QHash<QString, QList<int>> byName;
    for (int i = 0; i < count; ++i)
        byName[AsciiUpper(StripIdentifierQuoteChars(Objects[i]->GetName()))].append(i);
    // Which objects each one's code names; its own name is no reference.
    static const QRegularExpression word(u"[A-Za-z_][A-Za-z0-9_$]*"_s);
    std::vector<QList<int>> uses(count);
    for (int i = 0; i < count; ++i) {
        // References are found by matching whole words, not by parsing, so a name inside a comment
        // or literal in the code counts as a use too.
        QRegularExpressionMatchIterator it = word.globalMatch(Objects[i]->Code);
        while (it.hasNext()) {
            const auto found = byName.constFind(AsciiUpper(it.next().captured()));
            if (found == byName.constEnd())
                continue;
            for (int j : *found)
                if (j != i && !uses[i].contains(j))
                    uses[i].append(j);
        }
    }
    // Depth first, in the order given: an object after the ones it names.
    std::vector<int> state(count, 0);
    QList<TCRVCodeObject*> ordered;
    ordered.reserve(count);
    // A std::function, because the lambda has to call itself by name.
    std::function<void(int)> visit = [&](int i) {
        // State 0 is untouched, 1 is in progress, 2 is done. Returning on 1 ends circular
        // references: if A and B name each other and A comes first, B is appended before A.
        if (state[i] != 0)
            return;
        state[i] = 1;
        for (int j : uses[i])
            visit(j);
        state[i] = 2;
        ordered.append(Objects[i]);
    };
    for (int i = 0; i < count; ++i)
        visit(i);
    return ordered;
}
