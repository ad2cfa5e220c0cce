#include "model/zDDLUtils.h"

#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zImporterUtils.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// ---- Placeholders

char16_t FoldAscii(char16_t C)
{
    return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
}

// A template text while it is filled. Placeholders are ASCII words between "%" signs, and a
// template is asked for a hundred placeholders of which it holds a few. Two sets answer most
// questions without a search: the pairs of characters after each "%", and for each stretch from
// one "%" to the next its length with its first and last character inside. A placeholder "%word%"
// can only stand on such a stretch, since no character of the text folds to a "%"; it is looked
// for, and replaced, only at the places of the signs.
class TText
{
public:
    explicit TText(const QString& Text) : m_Text(Text) { Scan(); }

    const QString& Text() const { return m_Text; }
    bool IsEmpty() const { return m_Text.isEmpty(); }
    void Set(QString&& Text)
    {
        m_Text = std::move(Text);
        Scan();
    }
    void Set(const QString& Text)
    {
        m_Text = Text;
        Scan();
    }

    bool Holds(const QString& Placeholder) const
    {
        const qsizetype n = Placeholder.size();
        if (n > 2 && !(m_Pairs & PairBit(Placeholder[1].unicode(), Placeholder[2].unicode())))
            return false;
        if (IsWord(Placeholder) &&
            !(m_Words & WordBit(n, Placeholder[1].unicode(), Placeholder[n - 2].unicode())))
            return false;
        if (n > 0 && Placeholder[0] == u'%')
            return IndexOfAsciiNoCaseAtSigns(m_Text, Placeholder, Signs(), 0, TAsciiCase::LettersOnly) >= 0;
        return IndexOfAsciiNoCase(m_Text, Placeholder, 0, TAsciiCase::LettersOnly) >= 0;
    }
    // Whether the text holds Placeholder in the same letter case.
    bool HoldsExactly(const QString& Placeholder) const
    {
        if (Placeholder.isEmpty() || Placeholder[0] != u'%')
            return m_Text.contains(Placeholder);
        const QStringView text(m_Text);
        for (const qsizetype at : m_Signs)
            if (text.sliced(at).startsWith(Placeholder))
                return true;
        return false;
    }
    // The places of "%" in the text, ascending.
    std::span<const qsizetype> Signs() const { return {m_Signs.constData(), size_t(m_Signs.size())}; }

private:
    // Characters that fold alike (A-Z to a-z) give the same bit.
    static quint64 PairBit(char16_t A, char16_t B)
    {
        return quint64(1) << ((FoldAscii(A) * 37u + FoldAscii(B)) & 63u);
    }
    static quint64 WordBit(qsizetype Length, char16_t First, char16_t Last)
    {
        return quint64(1) << ((quint32(Length) * 11u + FoldAscii(First) * 37u + FoldAscii(Last)) & 63u);
    }
    // "%", one character or more without a "%", "%".
    static bool IsWord(const QString& Placeholder)
    {
        const qsizetype n = Placeholder.size();
        if (n < 3 || Placeholder[0] != u'%' || Placeholder[n - 1] != u'%')
            return false;
        for (qsizetype i = 1; i < n - 1; ++i)
            if (Placeholder[i] == u'%')
                return false;
        return true;
    }
    void Scan()
    {
        m_Pairs = 0;
        m_Words = 0;
        m_Signs.clear();
        ForEachCharPlace(
            m_Text, u'%', [](void* Self, qsizetype At) { static_cast<TText*>(Self)->m_Signs.append(At); },
            this);
        const auto* text = reinterpret_cast<const char16_t*>(m_Text.constData());
        const qsizetype n = m_Text.size();
        for (qsizetype k = 0; k < m_Signs.size(); ++k) {
            const qsizetype i = m_Signs[k];
            if (i + 2 < n)
                m_Pairs |= PairBit(text[i + 1], text[i + 2]);
            if (k + 1 < m_Signs.size() && m_Signs[k + 1] >= i + 2)
                m_Words |= WordBit(m_Signs[k + 1] - i + 1, text[i + 1], text[m_Signs[k + 1] - 1]);
        }
    }

    QString m_Text;
    quint64 m_Pairs = 0;
    quint64 m_Words = 0;
    QVarLengthArray<qsizetype, 32> m_Signs;
};

// Values from the model (names, comments, nested statements) go into a template with their "%",
// "#", "{" and "}" hidden, so that no later placeholder, optional group or finishing code acts on
// them; the finished statement shows them again.
// The quote is hidden too, so that the quotes left in a template are its own literals'.
const char16_t HiddenValueChars[] = {u'%', u'#', u'{', u'}', u'\''};
const int HiddenValueCharCount = 5;
const char16_t HiddenValueBase = 0xE020;
const QChar HiddenQuote(char16_t(HiddenValueBase + 4));

// Text with each character that Map turns into another changed, in one pass; a text without
// any comes back shared. Map gives the character itself for one it leaves alone.
template <class F> QString MapChars(const QString& Text, F&& Map)
{
    const auto* text = reinterpret_cast<const char16_t*>(Text.constData());
    qsizetype i = 0;
    while (i < Text.size() && Map(text[i]) == text[i])
        ++i;
    if (i == Text.size())
        return Text;
    QString result = Text;
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (; i < result.size(); ++i)
        out[i] = Map(out[i]);
    return result;
}

QString AsValue(const QString& Value)
{
    return MapChars(Value, [](char16_t C) {
        // Most characters are letters, digits and blanks: one comparison sends them on.
        if (C > u'}' || (C > u'\'' && C < u'{'))
            return C;
        for (int i = 0; i < HiddenValueCharCount; ++i)
            if (C == HiddenValueChars[i])
                return char16_t(HiddenValueBase + i);
        return C;
    });
}

char16_t RevealChar(char16_t C)
{
    const unsigned k = unsigned(C) - HiddenValueBase;
    return k < unsigned(HiddenValueCharCount) ? HiddenValueChars[k] : C;
}

QString RevealValues(const QString& Text)
{
    return MapChars(Text, RevealChar);
}

// FinishTemplateText of a text that holds a "#", with every character that it copies from Text
// mapped by Map (no mapped character is one that the finishing step reads).
template <class F> QString FinishMapped(const QString& Text, F&& Map)
{
    // One pass gives what replacing every "#13#10", then every "<#", then every "#>" gives: a
    // "<" before a line break's "#" stays, and no replacement makes a new "<#" or "#>". No
    // other character folds to "#" or to a digit, so the line break is found exactly.
    const auto* text = reinterpret_cast<const char16_t*>(Text.constData());
    const qsizetype n = Text.size();
    const auto lineBreakAt = [&](qsizetype I) { return I + 6 <= n && QStringView(text + I, 6) == u"#13#10"; };
    QString result(n, Qt::Uninitialized); // nothing grows
    auto* out = reinterpret_cast<char16_t*>(result.data());
    qsizetype length = 0;
    // Every replacement holds a "#": the text between two of them is copied as it is.
    const auto copy = [&](qsizetype From, qsizetype To) {
        std::transform(text + From, text + To, out + length, Map);
        length += To - From;
    };
    qsizetype from = 0;
    for (qsizetype at = Text.indexOf(u'#'); at >= 0; at = Text.indexOf(u'#', from)) {
        if (at > from && text[at - 1] == u'<' && !lineBreakAt(at)) {
            copy(from, at - 1);
            out[length++] = u'{';
            from = at + 1;
        } else if (lineBreakAt(at)) {
            copy(from, at);
            out[length++] = u'\r';
            out[length++] = u'\n';
            from = at + 6;
        } else if (at + 1 < n && text[at + 1] == u'>') {
            copy(from, at);
            out[length++] = u'}';
            from = at + 2;
        } else {
            copy(from, at + 1);
            from = at + 1;
        }
    }
    copy(from, n);
    result.truncate(length);
    return result;
}

// RevealValues(FinishTemplateText(Text)) in one pass.
QString FinishAndReveal(const QString& Text)
{
    return Text.contains(u'#') ? FinishMapped(Text, RevealChar) : RevealValues(Text);
}

// A value put inside a literal of the template has its quotes doubled, so that it cannot end
// the literal (the template writes "N'%columnname_nonfixed%'").
QString ValueForPlace(const QString& Text, const QString& Placeholder, const QString& Value)
{
    if (!Value.contains(HiddenQuote))
        return Value;
    const qsizetype at = Text.indexOf(Placeholder, 0, Qt::CaseInsensitive);
    if (at < 0 || QStringView(Text).left(at).count(u'\'') % 2 == 0)
        return Value;
    return QString(Value).replace(HiddenQuote, QString(2, HiddenQuote));
}

bool Holds(const TText& Text, const QString& Placeholder)
{
    return Text.Holds(Placeholder);
}

// Text holds Placeholder.
void PutHeld(TText& Text, const QString& Placeholder, const QString& Value)
{
    const QString value = ValueForPlace(Text.Text(), Placeholder, Value);
    if (!Placeholder.isEmpty() && Placeholder[0] == u'%')
        Text.Set(ReplacePlaceholderAtSigns(Text.Text(), Placeholder, value, Text.Signs()));
    else
        Text.Set(ReplacePlaceholder(Text.Text(), Placeholder, value));
}

void Put(TText& Text, const QString& Placeholder, const QString& Value)
{
    if (Holds(Text, Placeholder))
        PutHeld(Text, Placeholder, Value);
}

// The value is made only when the text holds the placeholder.
template <class F> void PutIf(TText& Text, const QString& Placeholder, F&& Value)
{
    if (Holds(Text, Placeholder))
        PutHeld(Text, Placeholder, Value());
}

// ---- Name forms

enum TNameForm
{
    nfQuotedQualified,
    nfPlainQualified,
    nfQuotedSimple,
    nfPlain,
    nfName
};

struct TNamePlaceholder
{
    QString Placeholder;
    TNameForm Form;
};
using TNamePlaceholders = QList<TNamePlaceholder>;

QString NameOf(const TCRVDatabaseObject* Object, TNameForm Form)
{
    if (Object == nullptr)
        return QString();
    switch (Form) {
    case nfQuotedQualified:
        return Object->GetDDLQualifiedName();
    case nfPlainQualified:
        return Object->GetPlainQualifiedName();
    case nfQuotedSimple:
        return Object->GetDDLDelimitedName();
    case nfPlain:
        return Object->GetPlainName();
    case nfName:
        return Object->GetName();
    }
    return QString();
}

// A missing object gives empty values.
void PutNames(TText& Text, const TCRVDatabaseObject* Object, const TNamePlaceholders& Placeholders)
{
    for (const TNamePlaceholder& p : Placeholders)
        PutIf(Text, p.Placeholder, [&] { return AsValue(NameOf(Object, p.Form)); });
}

// The five forms of an object's own names: quoted qualified, plain qualified, quoted simple,
// plain, and the short form (quoted qualified again).
TNamePlaceholders FiveNames(const QString& Word)
{
    return {{u"%quotedqualified"_s + Word + u"name%"_s, nfQuotedQualified},
            {u"%nonquotedqualified"_s + Word + u"name%"_s, nfPlainQualified},
            {u"%quotedsimple"_s + Word + u"name%"_s, nfQuotedSimple},
            {u"%nonquotedsimple"_s + Word + u"name%"_s, nfPlain},
            {u'%' + Word + u"name%"_s, nfQuotedQualified}};
}

// The five table names, with a prefix after the "%".
TNamePlaceholders FiveTableNames(const QString& Prefix)
{
    return {{u'%' + Prefix + u"quotedqualifiedtablename%"_s, nfQuotedQualified},
            {u'%' + Prefix + u"nonquotedqualifiedtablename%"_s, nfPlainQualified},
            {u'%' + Prefix + u"quotedsimpletablename%"_s, nfQuotedSimple},
            {u'%' + Prefix + u"nonquotedsimpletablename%"_s, nfPlain},
            {u'%' + Prefix + u"tablename%"_s, nfQuotedQualified}};
}

const TNamePlaceholders ConstraintNames = FiveNames(u"constraint"_s);
const TNamePlaceholders IndexNames = FiveNames(u"index"_s);
const TNamePlaceholders DomainNames = FiveNames(u"domain"_s);
const TNamePlaceholders SequenceNames = FiveNames(u"seq"_s);
const TNamePlaceholders ViewNames = FiveNames(u"view"_s);
const TNamePlaceholders ProcedureNames = FiveNames(u"proc"_s);
const TNamePlaceholders RuleNames = FiveNames(u"rule"_s);
const TNamePlaceholders OwnTableNames = FiveTableNames(QString());
const TNamePlaceholders OldTableNames = FiveTableNames(u"old"_s);
const TNamePlaceholders ParentTableNames = FiveTableNames(u"parent"_s);
const TNamePlaceholders ChildTableNames = FiveTableNames(u"child"_s);
const TNamePlaceholders TableNames = OwnTableNames + TNamePlaceholders{{u"%tablename_nonfixed%"_s, nfName}};
const TNamePlaceholders OldTableNamesOfTable =
    OldTableNames + TNamePlaceholders{{u"%oldtablename_nonfixed%"_s, nfName}};
const TNamePlaceholders OldColumnNames = {{u"%oldcolumnname%"_s, nfQuotedQualified},
                                          {u"%oldcolumnname_nonfixed%"_s, nfName}};
const TNamePlaceholders OldConstraintNames = {{u"%oldconstraintname%"_s, nfQuotedQualified}};
const TNamePlaceholders OldDomainNames = {{u"%oldquotedqualifieddomainname%"_s, nfQuotedQualified},
                                          {u"%oldnonquotedqualifieddomainname%"_s, nfPlainQualified},
                                          {u"%oldquotedsimpledomainname%"_s, nfQuotedSimple},
                                          {u"%oldnonquotedsimpledomainname%"_s, nfPlain},
                                          {u"%olddomainname%"_s, nfQuotedQualified}};
const TNamePlaceholders ColumnNames = {{u"%columnname%"_s, nfQuotedQualified},
                                       {u"%columnname_nonfixed%"_s, nfName}};
const TNamePlaceholders TriggerNames = {{u"%quotedqualifiedtriggername%"_s, nfQuotedQualified},
                                        {u"%nonquotedqualifiedtriggername%"_s, nfPlainQualified},
                                        {u"%quotedsimpletriggername%"_s, nfQuotedSimple},
                                        {u"%nonquotedsimpletriggername%"_s, nfPlain}};

// ---- Small value rules

bool IsAutoNumberColumn(const TCRVDataType* DataType)
{
    if (DataType->AutoNumber)
        return true;
    TDefRec definition;
    return DataType->GetTypeDefinition(definition) && definition.TypeGroup == u"Autonumber"_s;
}

// A rule of an attribute is in its entity's full constraint list exactly when it is effective;
// the list would also bind the rule to the attribute alone.
bool IsListedRule(TCRVConstraint* Rule, const TCRVAttribute* Attribute)
{
    static_cast<QStringList&>(Rule->AttributeIDs) = QStringList{QString::number(Attribute->ID())};
    return Rule->IsEffective();
}

bool IsWordChar(QChar C)
{
    return C.isLetterOrNumber() || C == u'_' || C == u'@' || C == u'#' || C == u'$';
}

// The rule parameter of a check: every word "value" (any case) becomes "@value"; "value" inside
// a longer name stays.
QString ValueToRuleParameter(const QString& Check)
{
    QString result;
    qsizetype i = 0;
    for (qsizetype p = Check.indexOf(u"value"_s, 0, Qt::CaseInsensitive); p >= 0;
         p = Check.indexOf(u"value"_s, p + 5, Qt::CaseInsensitive)) {
        const bool before = p > 0 && IsWordChar(Check[p - 1]);
        const bool after = p + 5 < Check.size() && IsWordChar(Check[p + 5]);
        if (before || after)
            continue;
        result += QStringView(Check).mid(i, p - i);
        result += u"@value"_s;
        i = p + 5;
    }
    result += QStringView(Check).mid(i);
    return result;
}

// The parameter list of a code text: from a "(" to the ")" that closes it. A code that begins
// "CREATE ... PROCEDURE|FUNCTION name" has its list right after the name or none at all, so the
// parentheses of its body are never taken; any other code has its first "(". False when there
// is no list.
bool CodeParameters(const QString& Code, QString& Parameters)
{
    static const QRegularExpression header(
        uR"(^\s*CREATE\s+(?:OR\s+(?:REPLACE|ALTER)\s+)?(?:PROCEDURE|FUNCTION)\s+(?:"[^"]*"|\[[^\]]*\]|`[^`]*`|[^\s("\[`]+)+\s*)"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch named = header.match(Code);
    const qsizetype open = named.hasMatch() ? named.capturedEnd() : Code.indexOf(u'(');
    if (open < 0 || open >= Code.size() || Code[open] != u'(')
        return false;
    int depth = 0;
    for (qsizetype i = open; i < Code.size(); ++i) {
        if (Code[i] == u'(') {
            ++depth;
        } else if (Code[i] == u')' && --depth == 0) {
            Parameters = Code.mid(open + 1, i - open - 1);
            return true;
        }
    }
    return false;
}

bool IsFunctionCode(const QString& Code)
{
    if (AsciiUpper(Code).contains(u"CREATE FUNCTION %"_s))
        return true;
    QStringList tokens;
    TokenizeSQLText(Code, tokens);
    int keyword = FindToken(u"REPLACE"_s, 0, tokens);
    if (keyword < 0)
        keyword = FindToken(u"CREATE"_s, 0, tokens);
    return keyword >= 0 && SameText(GetNextToken(keyword, tokens), u"FUNCTION"_s);
}

QString SequenceLimit(const QString& Value, const QString& None, const QString& Keyword)
{
    const QString trimmed = TrimControl(Value);
    if (trimmed.isEmpty() || AsciiUpper(trimmed) == None)
        return None;
    return Keyword + Value;
}

QString SequenceCache(const TCRVSequence* Sequence)
{
    if (Sequence->CacheCode.isEmpty())
        return QString();
    if (AsciiUpper(Sequence->CacheCode) == u"NOCACHE"_s)
        return Sequence->CacheCode;
    return Sequence->CacheCode + u' ' + Sequence->Cache;
}

QString ReferentialClause(const QString& Prefix, quint8 Action)
{
    switch (Action) {
    case 1:
        return Prefix + u"RESTRICT"_s;
    case 2:
        return Prefix + u"CASCADE"_s;
    case 3:
        return Prefix + u"SET NULL"_s;
    case 4:
        return Prefix + u"SET DEFAULT"_s;
    default:
        return QString();
    }
}

// A comment as the string literal a statement takes, on one line.
QString CommentValue(const TCRVDatabaseSettings& Settings, const QString& Comment)
{
    return AsValue(Settings.QuoteStringLiteral(Comment, false).replace(CRLF, u" "_s));
}

// The counterpart of an object in the old model, looked up when first asked for.
class TOldCounterpart
{
public:
    TOldCounterpart(const TCRVDataDictionary* OldModel, const TCRVNamedObject* Object)
        : m_OldModel(OldModel), m_Object(Object)
    {
    }
    const TCRVDatabaseObject* Get()
    {
        if (!m_Found) {
            m_Old = dynamic_cast<const TCRVDatabaseObject*>(m_OldModel->FindMatchingObject(m_Object));
            m_Found = true;
        }
        return m_Old;
    }

private:
    const TCRVDataDictionary* m_OldModel;
    const TCRVNamedObject* m_Object;
    const TCRVDatabaseObject* m_Old = nullptr;
    bool m_Found = false;
};

void PutComment(TText& Text, const QString& Placeholder, TCRVDatabaseObject* Object, bool Trim,
                const TCRVDatabaseSettings& Settings)
{
    if (!Text.HoldsExactly(Placeholder))
        return;
    Object->CommentState = 2;
    const QString comment = Trim ? TrimControl(Object->Comment) : Object->Comment.Get();
    Put(Text, Placeholder, CommentValue(Settings, comment));
}

// Names of the counterpart of Object in the old model; without an old model they stay.
void PutOldNames(TText& Text, const TCRVDataDictionary* OldModel, const TCRVNamedObject* Object,
                 const TNamePlaceholders& Placeholders)
{
    if (OldModel == nullptr)
        return;
    bool held = false;
    for (const TNamePlaceholder& p : Placeholders)
        held = held || Holds(Text, p.Placeholder);
    if (held)
        PutNames(Text, dynamic_cast<const TCRVDatabaseObject*>(OldModel->FindMatchingObject(Object)),
                 Placeholders);
}

// The comment, the parameter list and the code of a procedure or rule; Word begins their
// placeholders.
void PutCode(TText& Text, TCRVCodeObject* Object, const QString& Word, const TCRVDatabaseSettings& Settings)
{
    const QString code = ProtectBraces(Object->GetCode());
    PutComment(Text, u'%' + Word + u"comment%"_s, Object, false, Settings);
    const QString params = u'%' + Word + u"params%"_s;
    // A code without a parameter list has no parameters.
    if (QString parameters; Holds(Text, params)) {
        CodeParameters(code, parameters);
        Put(Text, params, parameters);
    }
    Put(Text, u'%' + Word + u"code%"_s, code);
}

// ---- Fills in steps

// One placeholder of a fill; a fill's steps are taken in their order. Kind and Part tell the fill
// which value goes in (Part is a name form or a part of a data type). Exactly: the step acts only
// where the text holds the placeholder in the same letter case.
struct TFillStep
{
    QString Placeholder;
    quint8 Kind = 0;
    quint8 Part = 0;
    bool Exactly = false;
};
using TFillSteps = QList<TFillStep>;

TFillSteps NameSteps(const TNamePlaceholders& Placeholders, quint8 Kind)
{
    TFillSteps steps;
    for (const TNamePlaceholder& p : Placeholders)
        steps.append({p.Placeholder, Kind, quint8(p.Form)});
    return steps;
}

// Steps From on, each whose placeholder the text holds; Value(I) gives the value of step I.
template <class F> void FillSteps(TText& Text, const TFillSteps& Steps, qsizetype From, F&& Value)
{
    for (qsizetype i = From; i < Steps.size(); ++i) {
        const TFillStep& step = Steps[i];
        if (step.Exactly ? Text.HoldsExactly(step.Placeholder) : Holds(Text, step.Placeholder))
            PutHeld(Text, step.Placeholder, Value(i));
    }
}

bool IsPlaceholderNameChar(char16_t C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_';
}

// A value that can change nothing of the text around it: no sign, brace or quote.
bool IsPlainValue(const QString& Value)
{
    for (const QChar c : Value) {
        const char16_t u = c.unicode();
        if (u == u'%' || u == u'{' || u == u'}' || u == u'\'')
            return false;
    }
    return true;
}

// A template parsed once against the steps of its fill: literal pieces with the steps' values
// between them. Only a template that the steps can fill in one way is parsed: ASCII without a
// quote, each placeholder one of the steps and there once, alone in its optional group or outside
// any group, and a character other than a letter, digit or "_" in the literal text right before
// its "%" (after the literal's last "%"; no other placeholder or group right before it), so that
// no stretch between two signs but a placeholder itself ever reads as a placeholder.
// Where every value is plain, the steps then put each value in its place, an optional group going
// with an empty value and losing its braces otherwise; the first value that is not plain hands the
// rest over to the steps.
class TCompiledTemplate
{
public:
    // Null when Template is not of that form.
    static std::shared_ptr<const TCompiledTemplate> Compile(const QString& Template, const TFillSteps& Steps);
    // What FillSteps gives from the whole template.
    template <class F> QString Fill(const TFillSteps& Steps, F&& Value) const
    {
        QVarLengthArray<QString, 16> values(m_Slots.size());
        QVarLengthArray<bool, 16> done(m_Slots.size(), false);
        for (const qsizetype slot : m_Order) {
            const qsizetype step = m_Slots[slot].Step;
            QString value = Value(step);
            if (!IsPlainValue(value)) {
                TText text(Text(values, done));
                PutHeld(text, Steps[step].Placeholder, value);
                FillSteps(text, Steps, step + 1, Value);
                return text.Text();
            }
            values[slot] = std::move(value);
            done[slot] = true;
        }
        return Text(values, done);
    }

private:
    struct TSlot
    {
        qsizetype Step = 0;
        // The literal text before the slot and its group.
        QString Before;
        bool InGroup = false;
        // Inside the group, before and after the placeholder.
        QString Head;
        QString Tail;
        // The template's text of the slot, its group included.
        QString Source;
    };

    // The template with the values of the slots done.
    template <class TValues, class TDone> QString Text(const TValues& Values, const TDone& Done) const
    {
        // The length first: the pieces go in without a reallocation.
        qsizetype length = m_End.size();
        for (qsizetype i = 0; i < m_Slots.size(); ++i) {
            const TSlot& slot = m_Slots[i];
            length +=
                slot.Before.size() + (!Done[i] ? slot.Source.size()
                                               : Values[i].size() + (slot.InGroup && !Values[i].isEmpty()
                                                                         ? slot.Head.size() + slot.Tail.size()
                                                                         : 0));
        }
        QString result;
        result.reserve(length);
        for (qsizetype i = 0; i < m_Slots.size(); ++i) {
            const TSlot& slot = m_Slots[i];
            result += slot.Before;
            if (!Done[i])
                result += slot.Source;
            else if (!slot.InGroup)
                result += Values[i];
            else if (!Values[i].isEmpty())
                result += slot.Head + Values[i] + slot.Tail;
        }
        result += m_End;
        return result;
    }

    // In the order of the text.
    QList<TSlot> m_Slots;
    // Indexes of m_Slots in the order of their steps.
    QList<qsizetype> m_Order;
    QString m_End;
};

const QString TerminatorPlaceholder = u"%terminator%"_s;

// Whether the literal text right before a placeholder keeps every stretch that ends at its "%"
// from reading as a placeholder: the text after the literal's last "%" (a terminator's) holds a
// character that no placeholder name has. Start: the placeholder opens the template or its group.
bool ClearBefore(const QString& Literal, bool Start)
{
    if (Literal.isEmpty())
        return Start;
    const auto* text = reinterpret_cast<const char16_t*>(Literal.constData());
    const qsizetype sign = Literal.lastIndexOf(u'%');
    if (sign == Literal.size() - 1)
        return true;
    for (qsizetype k = sign + 1; k < Literal.size(); ++k)
        if (!IsPlaceholderNameChar(text[k]))
            return true;
    return false;
}

std::shared_ptr<const TCompiledTemplate> TCompiledTemplate::Compile(const QString& Template,
                                                                    const TFillSteps& Steps)
{
    auto result = std::make_shared<TCompiledTemplate>();
    QVarLengthArray<bool, 64> used(Steps.size(), false);
    const auto* text = reinterpret_cast<const char16_t*>(Template.constData());
    const qsizetype n = Template.size();
    QString literal;
    qsizetype groupAt = -1;
    bool groupFilled = false;
    TSlot slot;
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i];
        if (c >= 0x80 || c == u'\'')
            return nullptr;
        if (c == u'{') {
            if (groupAt >= 0)
                return nullptr;
            slot = TSlot();
            slot.Before = std::exchange(literal, QString());
            groupAt = i++;
            groupFilled = false;
        } else if (c == u'}') {
            if (groupAt < 0 || !groupFilled)
                return nullptr;
            slot.Tail = std::exchange(literal, QString());
            slot.Source = Template.mid(groupAt, i + 1 - groupAt);
            result->m_Slots.append(std::move(slot));
            groupAt = -1;
            ++i;
        } else if (c == u'%') {
            const qsizetype end = Template.indexOf(u'%', i + 1);
            if (end < 0 || end == i + 1 || (groupAt >= 0 && groupFilled))
                return nullptr;
            for (qsizetype k = i + 1; k < end; ++k)
                if (!IsPlaceholderNameChar(text[k]))
                    return nullptr;
            const QStringView placeholder = QStringView(Template).sliced(i, end + 1 - i);
            qsizetype step = 0;
            while (step < Steps.size() &&
                   IndexOfAsciiNoCase(placeholder, Steps[step].Placeholder, 0, TAsciiCase::LettersOnly) != 0)
                ++step;
            // The terminator goes in after the fill; outside a group it stays as it is written. Next
            // to a placeholder or a group it leaves no stretch between signs that reads as a
            // placeholder, as long as no letter, digit or "_" stands before it.
            if (step == Steps.size() && groupAt < 0 && (i == 0 || !IsPlaceholderNameChar(text[i - 1])) &&
                IndexOfAsciiNoCase(placeholder, TerminatorPlaceholder, 0, TAsciiCase::LettersOnly) == 0 &&
                placeholder.size() == TerminatorPlaceholder.size()) {
                literal += placeholder;
                i = end + 1;
                continue;
            }
            if (!ClearBefore(literal, i == 0 || groupAt == i - 1))
                return nullptr;
            if (step == Steps.size() || Steps[step].Placeholder.size() != placeholder.size() || used[step] ||
                (Steps[step].Exactly && placeholder != Steps[step].Placeholder))
                return nullptr;
            used[step] = true;
            if (groupAt >= 0) {
                slot.Step = step;
                slot.InGroup = true;
                slot.Head = std::exchange(literal, QString());
                groupFilled = true;
            } else {
                TSlot alone;
                alone.Step = step;
                alone.Before = std::exchange(literal, QString());
                alone.Source = placeholder.toString();
                result->m_Slots.append(std::move(alone));
            }
            i = end + 1;
        } else {
            literal += QChar(c);
            ++i;
        }
    }
    if (groupAt >= 0)
        return nullptr;
    result->m_End = literal;
    for (qsizetype i = 0; i < result->m_Slots.size(); ++i)
        result->m_Order.append(i);
    std::sort(result->m_Order.begin(), result->m_Order.end(),
              [&](qsizetype A, qsizetype B) { return result->m_Slots[A].Step < result->m_Slots[B].Step; });
    return result;
}

// The compiled form of Template for Steps, kept by the thread while the same texts come again;
// null for a template that the steps fill placeholder by placeholder.
std::shared_ptr<const TCompiledTemplate> CompiledTemplate(const QString& Template, const TFillSteps& Steps)
{
    thread_local QHash<std::pair<const TFillSteps*, QString>, std::shared_ptr<const TCompiledTemplate>> kept;
    // A run fills one template for column after column: the last one is kept apart from the hash.
    thread_local std::pair<const TFillSteps*, QString> lastKey;
    thread_local std::shared_ptr<const TCompiledTemplate> last;
    if (lastKey.first == &Steps && lastKey.second == Template)
        return last;
    const std::pair<const TFillSteps*, QString> key(&Steps, Template);
    auto found = kept.constFind(key);
    if (found == kept.cend()) {
        if (kept.size() >= 256)
            kept.clear();
        found = kept.insert(key, TCompiledTemplate::Compile(Template, Steps));
    }
    lastKey = key;
    last = found.value();
    return last;
}

// Template filled by Steps, from its compiled form where it has one (and Compiled is true).
template <class F>
QString FillBySteps(const QString& Template, const TFillSteps& Steps, bool Compiled, F&& Value)
{
    if (Compiled)
        if (const auto compiled = CompiledTemplate(Template, Steps))
            return compiled->Fill(Steps, Value);
    TText text(Template);
    FillSteps(text, Steps, 0, Value);
    return text.Text();
}

// ---- Data types

enum TDataTypePart : quint8
{
    dpPhysicalName,
    dpLength,
    dpPrecision,
    dpItems,
    dpExpression,
    dpCharacterSet,
    dpCollation,
    dpSubType,
    dpSegmentSize,
    dpArrayOptions,
    dpUnsigned,
    dpZeroFill,
    dpAutoIncrement,
    dpAutoIncrementWord
};

// In the order of TDataTypePart.
const TFillSteps DataTypeSteps = [] {
    TFillSteps steps;
    for (const char16_t* placeholder :
         {u"%physicaldatatype%", u"%length%", u"%precision%", u"%items%", u"%expression%", u"%characterset%",
          u"%collation%", u"%subtype%", u"%segmentsize%", u"%arrayoptions%", u"%unsigned%", u"%zerofill%",
          u"%auto_increment%", u"%autoincrement%"})
        steps.append({QString::fromUtf16(placeholder), 0, quint8(steps.size())});
    return steps;
}();

QString DataTypeValue(const TCRVDataType* DataType, quint8 Part)
{
    switch (TDataTypePart(Part)) {
    case dpPhysicalName:
        return DataType->PhysName;
    case dpLength:
        return DataType->Length;
    case dpPrecision:
        return QString::number(DataType->Precision);
    case dpItems:
        return DataType->RareTexts().Items;
    case dpExpression:
        return DataType->RareTexts().Expression;
    case dpCharacterSet:
        return DataType->RareTexts().CharacterSet;
    case dpCollation:
        return DataType->RareTexts().Collation;
    case dpSubType:
        return DataType->RareTexts().SubType;
    case dpSegmentSize:
        return DataType->RareTexts().SegmentSize;
    case dpArrayOptions:
        return DataType->RareTexts().ArrayOptions;
    case dpUnsigned:
        return DataType->Unsigned ? u"UNSIGNED"_s : QString();
    case dpZeroFill:
        return DataType->ZeroFill ? u"ZEROFILL"_s : QString();
    case dpAutoIncrement:
        return DataType->AutoNumber ? u"AUTO_INCREMENT"_s : QString();
    case dpAutoIncrementWord:
        return DataType->AutoNumber ? u"AUTOINCREMENT"_s : QString();
    }
    return QString();
}

// ---- Columns

enum TColumnValue : quint8
{
    cvComment,
    cvName,
    cvOldName,
    cvMSSQLSchema,
    cvSchema,
    cvTableName,
    cvPosition,
    cvOptions,
    cvCollate,
    cvPrevious,
    cvDataTypePart,
    cvDataType,
    cvDomainName,
    cvDefault,
    cvCheck,
    cvNotNull,
    cvSQLiteAutoIncrementKey,
    cvDB2AutoIncrement,
    cvDefaultConstraint,
    cvNotNullConstraint,
    cvCheckConstraint
};

// The steps of a column fill, with or without those of the old names and of the data type.
TFillSteps MakeColumnSteps(bool OldNames, bool DataType)
{
    TFillSteps steps = {{u"%columncomment%"_s, cvComment, 0, true}};
    steps += NameSteps(ColumnNames, cvName);
    if (OldNames)
        steps += NameSteps(OldColumnNames, cvOldName);
    steps += {{u"%mssqltableschema%"_s, cvMSSQLSchema}, {u"%tableschema%"_s, cvSchema}};
    steps += NameSteps(TableNames, cvTableName);
    steps += {{u"%position%"_s, cvPosition},
              {u"%attributeoptions%"_s, cvOptions},
              {u"%collate%"_s, cvCollate},
              {u"%prevcolumnname%"_s, cvPrevious}};
    if (DataType)
        for (TFillStep step : DataTypeSteps) {
            step.Kind = cvDataTypePart;
            steps.append(step);
        }
    steps.append({u"%datatype%"_s, cvDataType});
    steps += NameSteps(DomainNames, cvDomainName);
    steps += {{u"%defaultvalue%"_s, cvDefault},
              {u"%check%"_s, cvCheck},
              {u"%notnull%"_s, cvNotNull},
              {u"%sqliteautoincpk%"_s, cvSQLiteAutoIncrementKey},
              {u"%db2autoinc%"_s, cvDB2AutoIncrement},
              {u"%defaultconstraint%"_s, cvDefaultConstraint},
              {u"%notnullconstraint%"_s, cvNotNullConstraint},
              {u"%checkconstraint%"_s, cvCheckConstraint}};
    return steps;
}

const TFillSteps ColumnSteps[2][2] = {{MakeColumnSteps(false, false), MakeColumnSteps(false, true)},
                                      {MakeColumnSteps(true, false), MakeColumnSteps(true, true)}};

// ---- Constraints

enum TConstraintValue : quint8
{
    kvName,
    kvOldName,
    kvTableName,
    kvValue,
    kvParentTableName,
    kvParentColumns,
    kvDeleteRule,
    kvUpdateRule,
    kvColumns,
    kvOptions,
    kvDefault,
    kvClustering,
    kvNotNull,
    kvColumnDataType
};

// The steps of a constraint fill, with or without those of the old name, in the order of its
// placeholders: the table's own names, its "old" and "child" names are those of the constraint's
// entity.
TFillSteps MakeConstraintSteps(bool OldNames)
{
    TFillSteps steps = NameSteps(ConstraintNames, kvName);
    if (OldNames)
        steps += NameSteps(OldConstraintNames, kvOldName);
    steps += NameSteps(OwnTableNames, kvTableName);
    steps += NameSteps(OldTableNames, kvTableName);
    steps.append({u"%constraint%"_s, kvValue});
    steps += NameSteps(ParentTableNames, kvParentTableName);
    steps += {{u"%parentcolumns%"_s, kvParentColumns},
              {u"%deleterule%"_s, kvDeleteRule},
              {u"%updaterule%"_s, kvUpdateRule},
              {u"%constraintcolumn%"_s, kvColumns},
              {u"%constraintcolumns%"_s, kvColumns},
              {u"%constraintoptions%"_s, kvOptions},
              {u"%defaultvalue%"_s, kvDefault},
              {u"%pkclustering%"_s, kvClustering},
              {u"%notnull%"_s, kvNotNull},
              {u"%columndatatype%"_s, kvColumnDataType},
              {u"%childcolumns%"_s, kvColumns}};
    steps += NameSteps(ChildTableNames, kvTableName);
    return steps;
}

const TFillSteps ConstraintSteps[2] = {MakeConstraintSteps(false), MakeConstraintSteps(true)};

// ---- Indexes

enum TIndexValue : quint8
{
    ivComment,
    ivName,
    ivOldName,
    ivTableName,
    ivSortOption,
    ivType,
    ivCompression,
    ivClustering,
    ivCase,
    ivComputedPrefix,
    ivColumns,
    ivOptions,
    ivSchema
};

const TFillSteps IndexSteps = [] {
    TFillSteps steps = {{u"%indexcomment%"_s, ivComment, 0, true}};
    steps += NameSteps(IndexNames, ivName);
    steps.append({u"%oldindexname%"_s, ivOldName});
    steps += NameSteps(OwnTableNames, ivTableName);
    steps += {{u"%indexsortoption%"_s, ivSortOption},
              {u"%indextype%"_s, ivType},
              {u"%indexcompression%"_s, ivCompression},
              {u"%indexclustering%"_s, ivClustering},
              {u"%indexcase%"_s, ivCase},
              {u"%ibfbidxprefix%"_s, ivComputedPrefix},
              {u"%indexcolumns%"_s, ivColumns},
              {u"%indexoptions%"_s, ivOptions},
              {u"%tableschema%"_s, ivSchema}};
    return steps;
}();

// ---- Tables

enum TTableValue : quint8
{
    tvComment,
    tvName,
    tvOldName,
    tvMSSQLSchema,
    tvSchema,
    tvColumns,
    tvTempColumns,
    tvPKConstraint,
    tvConstraints,
    tvAbbreviation,
    tvOptions,
    tvBeginScript,
    tvEndScript
};

// The steps of a table fill, with or without those of the old names.
TFillSteps MakeTableSteps(bool OldNames)
{
    TFillSteps steps = {{u"%tablecomment%"_s, tvComment, 0, true}};
    steps += NameSteps(TableNames, tvName);
    if (OldNames)
        steps += NameSteps(OldTableNamesOfTable, tvOldName);
    steps += {{u"%mssqltableschema%"_s, tvMSSQLSchema},   {u"%tableschema%"_s, tvSchema},
              {u"%tablecolumns%"_s, tvColumns},           {u"%temptablecolumns%"_s, tvTempColumns},
              {u"%pkconstraint%"_s, tvPKConstraint},      {u"%tableconstraints%"_s, tvConstraints},
              {u"%tableabbreviation%"_s, tvAbbreviation}, {u"%tableoptions%"_s, tvOptions},
              {u"%begintablescript%"_s, tvBeginScript},   {u"%endtablescript%"_s, tvEndScript}};
    return steps;
}

const TFillSteps TableSteps[2] = {MakeTableSteps(false), MakeTableSteps(true)};

} // namespace

// ---- Common rules

QString FinishTemplateText(const QString& Text)
{
    if (!Text.contains(u'#'))
        return Text;
    return FinishMapped(Text, [](char16_t C) { return C; });
}

QString ProtectBraces(const QString& Text)
{
    if (!Text.contains(u'{') && !Text.contains(u'}'))
        return Text;
    QString result = Text;
    result.replace(u'{', u"<#"_s);
    result.replace(u'}', u"#>"_s);
    return result;
}

QString ProtectBracesAndLineBreaks(const QString& Text)
{
    QString result = ProtectBraces(Text);
    result.replace(CRLF, u" "_s);
    return result;
}

QString OnDeleteClause(quint8 Action)
{
    return ReferentialClause(u"ON DELETE "_s, Action);
}

QString OnUpdateClause(quint8 Action)
{
    return ReferentialClause(u"ON UPDATE "_s, Action);
}

const TCRVDatabaseSettings& TCRVTemplateFiller::Settings() const
{
    static const TCRVDatabaseSettings none;
    return DatabaseSettings ? *DatabaseSettings : none;
}

QString TCRVTemplateFiller::ResolveFixedName(const QString& Template) const
{
    if (!Template.startsWith(u'*'))
        return Template;
    return SkipStarredTemplates ? QString() : Template.mid(1);
}

// The terminator goes last, then the finishing step.
QString TCRVTemplateFiller::Terminated(const QString& Text) const
{
    // Without a sign there is no placeholder to look for.
    if (!Text.contains(u'%'))
        return FinishAndReveal(Text);
    return FinishAndReveal(ReplacePlaceholder(Text, u"%terminator%"_s, Settings().TERMINATOR));
}

// ---- Tables and columns

QString TCRVTemplateFiller::FillTableNamePlaceholders(const TCRVEntity* Entity, const QString& Text) const
{
    TText text(Text);
    PutNames(text, Entity, TableNames);
    return text.Text();
}

QString TCRVTemplateFiller::FillTableTemplate(TCRVEntity* Entity, const QString& Template)
{
    const QString resolved = ResolveFixedName(Template);
    if (resolved.isEmpty())
        return QString();
    const TFillSteps& steps = TableSteps[OldModel != nullptr];
    TOldCounterpart old(OldModel, Entity);
    const auto script = [&](const QString& Script) {
        return ProtectBraces(FillTableNamePlaceholders(Entity, Script));
    };
    const auto value = [&](qsizetype Step) -> QString {
        const TFillStep& step = steps[Step];
        const TNameForm form = TNameForm(step.Part);
        switch (TTableValue(step.Kind)) {
        case tvComment:
            Entity->CommentState = 2;
            return CommentValue(Settings(), TrimControl(Entity->Comment));
        case tvName:
            return AsValue(NameOf(Entity, form));
        case tvOldName:
            return AsValue(NameOf(old.Get(), form));
        case tvMSSQLSchema:
            return Entity->Schema.isEmpty() ? u"dbo"_s : Entity->Schema.Get();
        case tvSchema:
            return Entity->Schema.Get();
        // Nested statements are finished texts; their braces must not pass for the template's groups.
        case tvColumns: {
            QList<TCRVAttribute*> attributes;
            attributes.reserve(Entity->Attributes.Count());
            for (int i = 0; i < Entity->Attributes.Count(); ++i)
                attributes.append(Entity->GetAttribute(i));
            return AsValue(BuildTableColumns(attributes));
        }
        case tvTempColumns:
            return AsValue(BuildTempTableColumns(Entity));
        case tvPKConstraint: {
            // The primary key is in the full constraint list exactly when it has attributes.
            TCRVConstraint* key = Entity->PKConstraint.get();
            return AsValue(key->IsEffective()
                               ? FillConstraintTemplateOnce(key, Settings().SQLCreatePKConstraint)
                               : QString());
        }
        case tvConstraints:
            return AsValue(BuildTableConstraints(Entity));
        case tvAbbreviation:
            return Entity->Abbreviation;
        case tvOptions:
            return script(Entity->TableOptions);
        case tvBeginScript:
            return script(Entity->BeginTableScript);
        case tvEndScript:
            return script(Entity->EndTableScript);
        }
        return QString();
    };
    return Terminated(FillBySteps(resolved, steps, CompiledTemplates, value));
}

QString TCRVTemplateFiller::BuildTableColumns(const QList<TCRVAttribute*>& Attributes)
{
    const QString& column = Settings().SQLCreateColumn;
    QString result;
    for (int i = 0; i < Attributes.size(); ++i) {
        if (Attributes[i] == nullptr) {
            result += CRLF;
            continue;
        }
        result += FillColumnTemplate(Attributes[i], column);
        if (i < Attributes.size() - 1)
            result += u',';
    }
    return result;
}

QString TCRVTemplateFiller::BuildTempTableColumns(TCRVEntity* Entity)
{
    QString result;
    for (int i = 0; i < Entity->Attributes.Count(); ++i)
        result += FillColumnTemplate(Entity->GetAttribute(i), Settings().SQLCreateTempTableColumn) + u',';
    result.chop(1);
    return result;
}

QString TCRVTemplateFiller::BuildTableConstraints(TCRVEntity* Entity)
{
    QStringList parts;
    const auto add = [&](TCRVConstraint* Constraint, const QString& Template) {
        if (!Constraint->Selected || Template.isEmpty())
            return;
        const QString part = FillConstraintTemplateOnce(Constraint, Template);
        // A constraint that an earlier statement created leaves no empty part behind.
        if (!part.isEmpty())
            parts.append(part);
    };
    const TCRVDatabaseSettings& s = Settings();
    for (int i = 0; i < Entity->Constraints.Count(); ++i) {
        TCRVConstraint* c = Entity->GetConstraint(i);
        if (c == nullptr)
            continue;
        if (c->ConstraintType == ctCheck)
            add(c, s.SQLCreateCheckConstraint);
        else if (c->ConstraintType == ctUnique)
            add(c, s.SQLCreateUniqueConstraint);
    }
    TCRVConstraintsList* foreignKeys = Entity->BuildForeignKeyConstraints();
    for (int i = 0; i < foreignKeys->Count(); ++i)
        add(foreignKeys->GetConstraint(i), s.SQLCreateFKConstraint);
    return parts.join(u',');
}

QString TCRVTemplateFiller::FillColumnTemplate(TCRVAttribute* Attribute, const QString& Template)
{
    const QString resolved = ResolveFixedName(Template);
    if (resolved.isEmpty())
        return QString();
    TCRVEntity* entity = Attribute->GetEntity();
    const TCRVDataType* dataType = Attribute->DataType.get();
    const TFillSteps& steps = ColumnSteps[OldModel != nullptr][dataType != nullptr];
    TOldCounterpart old(OldModel, Attribute);
    const auto listed = [&](TCRVConstraint* Rule, const QString& RuleTemplate) {
        return AsValue(Rule && IsListedRule(Rule, Attribute) ? FillConstraintTemplateOnce(Rule, RuleTemplate)
                                                             : QString());
    };
    // An absent rule without a value is empty and not listed: it is neither marked nor made.
    const auto markRule = [](const TCRVAttributeRule& Rule) {
        TCRVConstraint* rule = Rule.Held();
        if (rule)
            rule->ScriptState = 2;
        return rule;
    };
    const auto position = [&] { return entity ? entity->Attributes.IndexOf(Attribute) : 0; };
    const auto value = [&](qsizetype Step) -> QString {
        const TFillStep& step = steps[Step];
        const TNameForm form = TNameForm(step.Part);
        switch (TColumnValue(step.Kind)) {
        case cvComment:
            Attribute->CommentState = 2;
            return CommentValue(Settings(), Attribute->Comment);
        case cvName:
            return AsValue(NameOf(Attribute, form));
        case cvOldName:
            return AsValue(NameOf(old.Get(), form));
        case cvMSSQLSchema:
            return entity && !entity->Schema.isEmpty() ? entity->Schema.Get() : u"dbo"_s;
        case cvSchema:
            return entity ? entity->Schema.Get() : QString();
        case cvTableName:
            return AsValue(NameOf(entity, form));
        case cvPosition:
            return QString::number(position());
        case cvOptions:
            return ProtectBraces(Attribute->AttributeOptions);
        case cvCollate:
            return Attribute->Collate;
        case cvPrevious:
            return position() <= 0
                       ? u"FIRST"_s
                       : u"AFTER "_s + AsValue(entity->GetAttribute(position() - 1)->GetDDLQualifiedName());
        case cvDataTypePart:
            return DataTypeValue(dataType, step.Part);
        case cvDataType:
            return AsValue(Attribute->GetDataTypeText());
        case cvDomainName:
            return AsValue(NameOf(Attribute->GetDomain(), form));
        case cvDefault: {
            const TCRVConstraint* rule = markRule(Attribute->DefaultRule);
            return AsValue(rule ? rule->GetExpandedValue() : QString());
        }
        case cvCheck: {
            const TCRVConstraint* rule = markRule(Attribute->CheckRule);
            return AsValue(rule ? rule->GetExpandedValue() : QString());
        }
        case cvNotNull:
            markRule(Attribute->NotNullRule);
            return Attribute->IsNotNull() ? u"NOT NULL"_s : Attribute->NullText.Get();
        case cvSQLiteAutoIncrementKey:
            if (entity == nullptr || !IsAutoNumberColumn(dataType) || !Attribute->IsPrimaryKey() ||
                entity->PKConstraint->AttributeIDs.size() != 1)
                return QString();
            entity->PKConstraint->ScriptState = 2;
            return u"PRIMARY KEY AUTOINCREMENT"_s;
        case cvDB2AutoIncrement:
            return IsAutoNumberColumn(dataType)
                       ? u"generated always as identity (start with 0, increment by 1, no cache)"_s
                       : QString();
        case cvDefaultConstraint:
            return listed(Attribute->DefaultRule.Held(), Settings().SQLCreateDefaultConstraint);
        case cvNotNullConstraint:
            return listed(Attribute->NotNullRule.Held(), Settings().SQLCreateNotNullConstraint);
        case cvCheckConstraint:
            return listed(Attribute->CheckRule.Held(), Settings().SQLCreateCheckConstraint);
        }
        return QString();
    };
    return Terminated(FillBySteps(resolved, steps, CompiledTemplates, value));
}

QString TCRVTemplateFiller::FillDataTypeTemplate(const TCRVDataType* DataType, const QString& Text) const
{
    if (DataType == nullptr)
        return Text;
    TText text(Text);
    FillSteps(text, DataTypeSteps, 0,
              [&](qsizetype Step) { return DataTypeValue(DataType, DataTypeSteps[Step].Part); });
    return text.Text();
}

// ---- Constraints and indexes

QString TCRVTemplateFiller::FillConstraintTemplate(TCRVConstraint* Constraint, const QString& Template)
{
    const QString resolved = ResolveFixedName(Template);
    if (resolved.isEmpty())
        return QString();
    const TCRVEntity* entity = Constraint->GetOwnerEntity();
    const auto* relationship = FastDynamicCast<const TCRVRelationship>(Constraint->Owner);
    const TFillSteps& steps = ConstraintSteps[OldModel != nullptr];
    TOldCounterpart old(OldModel, Constraint);
    const auto value = [&](qsizetype Step) -> QString {
        const TFillStep& step = steps[Step];
        const TNameForm form = TNameForm(step.Part);
        switch (TConstraintValue(step.Kind)) {
        case kvName:
            return AsValue(NameOf(Constraint, form));
        case kvOldName:
            return AsValue(NameOf(old.Get(), form));
        case kvTableName:
            return AsValue(NameOf(entity, form));
        case kvValue:
            return AsValue(Constraint->ConstraintType == ctCheck ? Constraint->GetExpandedValue()
                                                                 : Constraint->Value);
        case kvParentTableName:
            return AsValue(NameOf(relationship ? relationship->GetParentEntity() : nullptr, form));
        case kvParentColumns:
            return AsValue(relationship ? relationship->GetParentKeyNames(true) : QString());
        case kvDeleteRule:
            return relationship ? OnDeleteClause(relationship->DeleteRule) : QString();
        case kvUpdateRule:
            return relationship ? OnUpdateClause(relationship->UpdateRule) : QString();
        case kvColumns:
            return AsValue(Constraint->GetDelimitedAttributeNames());
        case kvOptions:
            return ProtectBraces(Constraint->ConstraintOptions);
        case kvDefault:
            return AsValue(Constraint->GetExpandedValue());
        case kvClustering:
            return Constraint->PKClustering;
        case kvNotNull:
            return u"NOT NULL"_s;
        case kvColumnDataType: {
            const auto* attribute = FastDynamicCast<const TCRVAttribute>(Constraint->Owner);
            return attribute ? attribute->DataType->GetPhysicalText() : QString();
        }
        }
        return QString();
    };
    return Terminated(FillBySteps(resolved, steps, CompiledTemplates, value));
}

QString TCRVTemplateFiller::FillConstraintTemplateOnce(TCRVConstraint* Constraint, const QString& Template)
{
    if (Constraint->ScriptState == 2)
        return QString();
    const QString text = FillConstraintTemplate(Constraint, Template);
    if (!Template.isEmpty())
        Constraint->ScriptState = 2;
    return text;
}

QString TCRVTemplateFiller::FillIndexTemplate(TCRVIndex* Index, const QString& Template)
{
    const QString resolved = ResolveFixedName(Template);
    if (resolved.isEmpty())
        return QString();
    const TCRVEntity* entity = Index->GetEntity();
    const auto value = [&](qsizetype Step) -> QString {
        const TFillStep& step = IndexSteps[Step];
        const TNameForm form = TNameForm(step.Part);
        switch (TIndexValue(step.Kind)) {
        case ivComment:
            Index->CommentState = 2;
            return CommentValue(Settings(), Index->Comment);
        case ivName:
            return AsValue(NameOf(Index, form));
        case ivOldName:
            return AsValue(Index->GetDDLQualifiedName());
        case ivTableName:
            return AsValue(NameOf(entity, form));
        case ivSortOption:
            return Index->IndexSortOption;
        case ivType:
            return Index->IndexType;
        case ivCompression:
            return Index->Compression;
        case ivClustering:
            return Index->Clustering;
        case ivCase:
            return Index->CaseProp;
        case ivComputedPrefix:
            return Index->HasExpressionColumn() ? u"COMPUTED BY"_s : QString();
        case ivColumns:
            return AsValue(BuildIndexColumnList(Index));
        case ivOptions:
            return ProtectBraces(Index->IndexOptions);
        case ivSchema:
            if (entity == nullptr || entity->Schema.isEmpty())
                return QString();
            return AsValue(QuoteIdentifierPart(entity->Schema, Settings().DELIMITERDDLBEGIN,
                                               Settings().DELIMITERDDLEND));
        }
        return QString();
    };
    return Terminated(FillBySteps(resolved, IndexSteps, CompiledTemplates, value));
}

QString TCRVTemplateFiller::FillIndexTemplateOnce(TCRVIndex* Index, const QString& Template)
{
    const QString text = FillIndexTemplate(Index, Template);
    if (!Template.isEmpty())
        Index->ScriptState = 2;
    return text;
}

QString TCRVTemplateFiller::BuildIndexColumnList(const TCRVIndex* Index) const
{
    QString result;
    for (int i = 0; i < Index->ColumnCount(); ++i)
        result += FillIndexColumnTemplate(Index, Index->GetColumn(i), Settings().SQLIndexColumn) + u',';
    result.chop(1);
    return result;
}

QString TCRVTemplateFiller::FillIndexColumnTemplate(const TCRVIndex* Index,
                                                    const TCRVIndexColumn* IndexColumn,
                                                    const QString& Template) const
{
    TText text(ResolveFixedName(Template));
    if (text.IsEmpty())
        return QString();
    PutNames(text, Index, IndexNames);
    PutIf(text, u"%indexcolumnname%"_s, [&] { return AsValue(IndexColumn->GetDDLQualifiedName()); });
    PutIf(text, u"%indexcolumn%"_s, [&] { return AsValue(IndexColumn->GetDDLQualifiedName()); });
    PutIf(text, u"%indexcolumn_nonfixed%"_s, [&] { return AsValue(IndexColumn->GetName()); });
    Put(text, u"%indexcolumnsortoption%"_s, IndexColumn->ColumnSortOption);
    Put(text, u"%indexsortoption%"_s, Index->IndexSortOption);
    return Terminated(text.Text());
}

// ---- Domains, sequences, views, procedures, rules and triggers

QString TCRVTemplateFiller::FillDomainTemplate(TCRVDomain* Domain, const QString& Template)
{
    TText text(ResolveFixedName(Template));
    if (text.IsEmpty())
        return QString();
    PutComment(text, u"%domaincomment%"_s, Domain, false, Settings());
    PutNames(text, Domain, DomainNames);
    PutIf(text, u"%domainname_nonfixed%"_s, [&] { return AsValue(Domain->GetName()); });
    PutOldNames(text, OldModel, Domain, OldDomainNames);

    // SQL Server's rules, defaults and types: a name that is a plain identifier stands as it is,
    // any other in delimiters; the procedures take them as literals.
    const auto named = [&](const QString& Name) {
        static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
        return plain.match(Name).hasMatch()
                   ? Name
                   : QuoteIdentifierPart(Name, Settings().DELIMITERDDLBEGIN, Settings().DELIMITERDDLEND);
    };
    const auto literal = [](const QString& Name) { return u'\'' + QString(Name).replace(u'\'', u"''"_s) + u'\''; };
    const QString rule = named(Domain->GetName() + u"_RULE"_s);
    const QString dflt = named(Domain->GetName() + u"_DFT"_s);
    const QString name = named(Domain->GetName());
    const QString type = Domain->Schema.isEmpty() ? name : named(Domain->Schema) + u'.' + name;
    // The unbinding procedures took a plain name bare.
    const QString typeArgument = type == Domain->GetPlainQualifiedName() ? type : literal(type);
    const QString check = Domain->CheckConstraint->GetExpandedValue();
    const QString defaultValue = Domain->DefaultConstraint->GetExpandedValue();
    const auto ifCheck = [&](const QString& Value) { return AsValue(check.isEmpty() ? QString() : Value); };
    const auto ifDefault = [&](const QString& Value) { return AsValue(defaultValue.isEmpty() ? QString() : Value); };
    PutIf(text, u"%mssqlrule%"_s,
          [&] { return ifCheck(u"CREATE RULE "_s + rule + u" AS "_s + ValueToRuleParameter(check)); });
    PutIf(text, u"%mssqldroprule%"_s, [&] { return ifCheck(u"DROP RULE "_s + rule); });
    PutIf(text, u"%mssqldefault%"_s,
          [&] { return ifDefault(u"CREATE DEFAULT "_s + dflt + u" AS "_s + defaultValue); });
    PutIf(text, u"%mssqldropdefault%"_s, [&] { return ifDefault(u"DROP DEFAULT "_s + dflt); });
    PutIf(text, u"%mssqladdtype%"_s, [&] {
        const QString physical = Domain->DataType->GetPhysicalText();
        if (physical.contains(u'('))
            return AsValue(u"EXEC sp_addtype "_s + name + u", '"_s + physical + u"','NULL'"_s);
        return AsValue(u"EXEC sp_addtype "_s + name + u", "_s + physical + u",'NULL'"_s);
    });
    PutIf(text, u"%mssqldroptype%"_s, [&] { return AsValue(u"EXEC sp_droptype "_s + name); });
    PutIf(text, u"%mssqlbindrule%"_s,
          [&] { return ifCheck(u"EXEC sp_bindrule "_s + literal(rule) + u", "_s + literal(type)); });
    PutIf(text, u"%mssqlunbindrule%"_s, [&] { return ifCheck(u"EXEC sp_unbindrule "_s + typeArgument); });
    PutIf(text, u"%mssqlbindefault%"_s,
          [&] { return ifDefault(u"EXEC sp_bindefault "_s + literal(dflt) + u", "_s + literal(type)); });
    PutIf(text, u"%mssqlunbindefault%"_s, [&] { return ifDefault(u"EXEC sp_unbindefault "_s + typeArgument); });

    text.Set(FillDataTypeTemplate(Domain->DataType.get(), text.Text()));
    PutIf(text, u"%datatype%"_s, [&] { return Domain->DataType->GetPhysicalText(); });
    Put(text, u"%defaultvalue%"_s, AsValue(defaultValue));
    Put(text, u"%checkconstraint%"_s, AsValue(check));
    Put(text, u"%collate%"_s, Domain->Collate);
    return Terminated(text.Text());
}

QString TCRVTemplateFiller::FillSequenceTemplate(TCRVSequence* Sequence, const QString& Template)
{
    TText text(ResolveFixedName(Template));
    if (text.IsEmpty())
        return QString();
    PutComment(text, u"%seqcomment%"_s, Sequence, false, Settings());
    PutNames(text, Sequence, SequenceNames);
    Put(text, u"%seqseed%"_s, QString::number(Sequence->Seed));
    // A generator set to a value gives the next one first.
    Put(text, u"%seqseedminusone%"_s, QString::number(qint64(Sequence->Seed) - 1));
    Put(text, u"%seqincrement%"_s, QString::number(Sequence->Increment));
    Put(text, u"%seqmin%"_s, Sequence->Min);
    Put(text, u"%seqmax%"_s, Sequence->Max);
    Put(text, u"%seqintegertype%"_s, Sequence->IntegerType);
    PutIf(text, u"%oraseqmax%"_s,
          [&] { return SequenceLimit(Sequence->Max, u"NOMAXVALUE"_s, u"MAXVALUE "_s); });
    PutIf(text, u"%oraseqmin%"_s,
          [&] { return SequenceLimit(Sequence->Min, u"NOMINVALUE"_s, u"MINVALUE "_s); });
    PutIf(text, u"%oraseqcache%"_s, [&] { return SequenceCache(Sequence); });
    PutIf(text, u"%mssqlserverseqcache%"_s, [&] { return SequenceCache(Sequence); });
    Put(text, u"%seqcycle%"_s, Sequence->Cycle);
    Put(text, u"%seqcache%"_s, Sequence->Cache);
    Put(text, u"%seqcachecode%"_s, Sequence->CacheCode);
    Put(text, u"%seqorder%"_s, Sequence->Order);
    return Terminated(text.Text());
}

QString TCRVTemplateFiller::FillViewTemplate(TCRVView* View, const QString& Template)
{
    TText text(ResolveFixedName(Template));
    if (text.IsEmpty())
        return QString();
    PutComment(text, u"%viewcomment%"_s, View, false, Settings());
    PutIf(text, u"%viewcode%"_s, [&] { return ProtectBraces(View->GetCode()); });
    PutNames(text, View, ViewNames);
    return Terminated(text.Text());
}

QString TCRVTemplateFiller::FillProcedureTemplate(TCRVProcedure* Procedure, const QString& Template)
{
    TText text(ResolveFixedName(Template));
    if (text.IsEmpty())
        return QString();
    PutCode(text, Procedure, u"proc"_s, Settings());
    PutNames(text, Procedure, ProcedureNames);
    Put(text, u"%terminator%"_s, Settings().TERMINATOR);
    QString result = text.Text();
    if (AsciiUpper(result).startsWith(u"DROP PROCEDURE"_s) && IsFunctionCode(Procedure->GetCode()))
        result.replace(u"DROP PROCEDURE"_s, u"DROP FUNCTION"_s, Qt::CaseInsensitive);
    return FinishTemplateText(result);
}

QString TCRVTemplateFiller::FillRuleTemplate(TCRVRule* Rule, const QString& Template)
{
    TText text(ResolveFixedName(Template));
    if (text.IsEmpty())
        return QString();
    PutCode(text, Rule, u"rule"_s, Settings());
    Put(text, u"%ruletype%"_s, Rule->RuleType);
    PutNames(text, Rule, RuleNames);
    return Terminated(text.Text());
}

QString TCRVTemplateFiller::FillTriggerTemplate(TCRVCodeObject* Trigger, const QString& Template)
{
    TText text(ResolveFixedName(Template));
    if (text.IsEmpty())
        return QString();
    const auto* entity = FastDynamicCast<const TCRVEntity>(Trigger->Owner);
    PutIf(text, u"%triggercode%"_s, [&] { return ProtectBraces(Trigger->GetCode()); });
    PutNames(text, Trigger, TriggerNames);
    PutIf(text, u"%triggername%"_s, [&] {
        if (entity == nullptr || entity->Schema.isEmpty())
            return AsValue(Trigger->GetDDLDelimitedName());
        return AsValue(Settings().QuoteDDLName(entity->Schema, Trigger->GetName()));
    });
    Put(text, u"%tableschema%"_s, AsValue(entity ? entity->Schema.Get() : QString()));
    PutNames(text, entity, OwnTableNames);
    if (auto* trigger = dynamic_cast<TCRVTrigger*>(Trigger)) {
        if (TCRVAttribute* attribute = trigger->GetAutonumberAttribute()) {
            text.Set(FillColumnTemplate(attribute, text.Text()));
            if (TCRVSequence* sequence = trigger->GetAutonumberSequence())
                text.Set(FillSequenceTemplate(sequence, text.Text()));
        }
    }
    return Terminated(text.Text());
}
