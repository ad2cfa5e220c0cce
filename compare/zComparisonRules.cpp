/*
 * Keeps search and replace rules as lines of XML and applies them to a text. Loading turns each
 * line that is not blank into a rule object, and saving writes the objects back in the same form.
 * Before use, the rules are copied into a compiled set that holds prepared regular expressions and
 * no longer needs the list. Applying runs the set in list order, each rule working on the result
 * of the one before, so the order of the rules can change the outcome.
 */
#include "compare/zComparisonRules.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

using namespace Qt::StringLiterals;

namespace {

QString YesNo(bool Value)
{
    return Value ? u"Yes"_s : u"No"_s;
}

// Anything but "yes" in some mix of upper and lower case counts as No, including empty text, "1"
// and "true".
bool IsYes(const QString& Text)
{
    return Text.compare("Yes"_L1, Qt::CaseInsensitive) == 0;
}

// A rule is one line: its own line breaks go out as character references.
void AppendLineElement(QString& Line, QLatin1StringView Tag, const QString& Value)
{
    Line += u'<';
    Line += Tag;
    Line += u'>';
    if (Value.contains(u'\r') || Value.contains(u'\n')) {
        // Encoding has to come first; the other way round the ampersands of the new references
        // would be encoded as well. A value of "a", CR LF, "b" ends up as a&#13;&#10;b.
        QString value = EncodeXMLText(Value);
        value.replace(u'\r', u"&#13;"_s).replace(u'\n', u"&#10;"_s);
        Line += value;
    } else {
        AppendEncodedXMLText(Line, Value);
    }
    Line += u"</"_s;
    Line += Tag;
    Line += u'>';
}

QString ReadElement(const QString& Line, const QString& Tag)
{
    int position = 0;
    QString content;
    ExtractXMLElement(Tag, position, Line, content, QString());
    // The references are resolved before decoding. A value that literally contains the characters
    // &#13; was written as &amp;#13; and does not match here; decoding first would turn it into a
    // line break.
    content.replace(u"&#13;"_s, u"\r"_s).replace(u"&#10;"_s, u"\n"_s);
    return DecodeXMLText(content);
}

bool Is(const QString& Name, QLatin1StringView Property)
{
    return Name.compare(Property, Qt::CaseInsensitive) == 0;
}

} // namespace

TCRVComparisonRule::TCRVComparisonRule(TCRVObject* Owner) : TCRVNamedObject(Owner) {}

const TCRVNamedObjectClass& TCRVComparisonRule::ClassType() const
{
    return ClassOf<TCRVComparisonRule>();
}

// Appends the elements without a closing line break, which SaveComparisonRules adds. The tags must
// stay the same as those in ReadXML, or saved rules lose values on loading.
void TCRVComparisonRule::AppendXMLContent(QString& Text) const
{
    AppendLineElement(Text, "CRNAME"_L1, Name());
    AppendLineElement(Text, "CRTTF"_L1, TextToFind);
    AppendLineElement(Text, "CRRT"_L1, ReplaceText);
    AppendLineElement(Text, "CRWW"_L1, YesNo(WholeWordsOnly));
    AppendLineElement(Text, "CRCS"_L1, YesNo(CaseSensitive));
    AppendLineElement(Text, "CRREGEX"_L1, YesNo(IsRegularExpression));
}

// Overwrites the name and all five fields, so no value of an earlier state remains. Each element
// is looked up in the whole line on its own.
bool TCRVComparisonRule::ReadXML(const QString& Line)
{
    SetName(ReadElement(Line, u"CRNAME"_s));
    TextToFind = ReadElement(Line, u"CRTTF"_s);
    ReplaceText = ReadElement(Line, u"CRRT"_s);
    WholeWordsOnly = IsYes(ReadElement(Line, u"CRWW"_s));
    CaseSensitive = IsYes(ReadElement(Line, u"CRCS"_s));
    IsRegularExpression = IsYes(ReadElement(Line, u"CRREGEX"_s));
    return true;
}

// Property names match without regard to case, flags are returned as Yes or No, and names not
// handled here go to the base class.
QString TCRVComparisonRule::GetPropertyValue(const QString& PropertyName) const
{
    if (Is(PropertyName, "TextToFind"_L1))
        return TextToFind;
    if (Is(PropertyName, "ReplaceText"_L1))
        return ReplaceText;
    if (Is(PropertyName, "WholeWordsOnly"_L1))
        return YesNo(WholeWordsOnly);
    if (Is(PropertyName, "CaseSensitive"_L1))
        return YesNo(CaseSensitive);
    if (Is(PropertyName, "IsRegularExpression"_L1))
        return YesNo(IsRegularExpression);
    return TCRVNamedObject::GetPropertyValue(PropertyName);
}

// Counterpart of GetPropertyValue, taking the same names and the same Yes and No texts; a new
// property has to be added to both.
void TCRVComparisonRule::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    if (Is(PropertyName, "TextToFind"_L1))
        TextToFind = Text;
    else if (Is(PropertyName, "ReplaceText"_L1))
        ReplaceText = Text;
    else if (Is(PropertyName, "WholeWordsOnly"_L1))
        WholeWordsOnly = IsYes(Text);
    else if (Is(PropertyName, "CaseSensitive"_L1))
        CaseSensitive = IsYes(Text);
    else if (Is(PropertyName, "IsRegularExpression"_L1))
        IsRegularExpression = IsYes(Text);
    else
        TCRVNamedObject::SetPropertyValue(PropertyName, Text);
}

void TCRVComparisonRule::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVNamedObject::Assign(Source, CopyControls);
    // A source of another class passes on only what the base class copies; the rule fields here
    // then keep their values.
    if (const auto* rule = dynamic_cast<const TCRVComparisonRule*>(&Source)) {
        TextToFind = rule->TextToFind;
        ReplaceText = rule->ReplaceText;
        WholeWordsOnly = rule->WholeWordsOnly;
        CaseSensitive = rule->CaseSensitive;
        IsRegularExpression = rule->IsRegularExpression;
    }
}

// Each rule ends with CR LF, the last one too; the blank line this leaves at the end is skipped by
// LoadComparisonRules.
QString SaveComparisonRules(const TCRVNamedObjectsList& List)
{
    QString text;
    for (const TCRVNamedObject* item : List.Items()) {
        item->AppendXMLContent(text);
        text += u"\r\n"_s;
    }
    return text;
}

// Adds to List without clearing it, so rules already there stay in front.
void LoadComparisonRules(const QString& Text, TCRVNamedObjectsList& List)
{
    // Lines end with CR LF, CR or LF.
    const QStringView text(Text);
    // A start equal to the size gives one more pass with an empty line, which is skipped. The step
    // is at least one past end, so the loop terminates.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // Only blanks around the whole line are removed; those inside an element, such as a
        // replacement of one space, are kept between its tags.
        const QStringView line = text.sliced(start, end - start).trimmed();
        // CR LF counts as one line end. For "a", CR LF, "b" the first line ends at 1 and the next
        // starts at 3; that one ends at 4, and start becomes 5, beyond the size of 4.
        start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
        if (line.isEmpty())
            continue;
        auto rule = std::make_unique<TCRVComparisonRule>(nullptr);
        rule->ReadXML(line.toString());
        List.Add(std::move(rule));
    }
}

// Parses and compiles the rules on each call; for many texts, one TCompiledComparisonRules applied
// repeatedly avoids that work.
QString ApplyComparisonRules(const QString& Text, const QString& RulesXML)
{
    if (RulesXML.trimmed().isEmpty())
        return Text;
    return TCompiledComparisonRules(RulesXML).Apply(Text);
}

QString ApplyComparisonRules(const QString& Text, const TCRVNamedObjectsList& Rules)
{
    return TCompiledComparisonRules(Rules).Apply(Text);
}

TCompiledComparisonRules::TCompiledComparisonRules(const QString& RulesXML)
{
    // The list may go away with this constructor because the other one copies what it needs from
    // each rule.
    TCRVNamedObjectsList rules;
    LoadComparisonRules(RulesXML, rules);
    *this = TCompiledComparisonRules(rules);
}

TCompiledComparisonRules::TCompiledComparisonRules(const TCRVNamedObjectsList& Rules)
{
    for (const TCRVNamedObject* item : Rules.Items()) {
        const auto* rule = dynamic_cast<const TCRVComparisonRule*>(item);
        // Without a text to find a rule does nothing: as a regular expression the empty pattern
        // would put the replacement between every two characters.
        if (!rule || rule->TextToFind.isEmpty())
            continue;
        // The reference stays valid for the rest of this pass, as nothing else is added to m_Rules
        // until the next one.
        TRule& compiled = m_Rules.emplace_back();
        compiled.TextToFind = rule->TextToFind;
        compiled.ReplaceText = rule->ReplaceText;
        compiled.WholeWordsOnly = rule->WholeWordsOnly;
        compiled.CaseSensitive = rule->CaseSensitive;
        compiled.IsRegularExpression = rule->IsRegularExpression;
        if (rule->IsRegularExpression) {
            // Only the pattern and the case setting go into the expression; WholeWordsOnly has an
            // effect on plain text rules alone.
            compiled.Expression = SearchExpression(rule->TextToFind, rule->CaseSensitive);
            // Compiled here, once; an invalid one is reported where it is applied.
            (void)compiled.Expression.isValid();
        }
    }
}

// With the rules A to B and then B to C, the text "A" becomes "C"; in reverse order it becomes
// "B".
QString TCompiledComparisonRules::Apply(const QString& Text) const
{
    QString result = Text;
    for (const TRule& rule : m_Rules) {
        QString replaced;
        const int count =
            rule.IsRegularExpression
                ? SearchAndReplaceText(result, rule.Expression, rule.ReplaceText, replaced, true)
                : SearchAndReplaceText(result, rule.TextToFind, rule.ReplaceText, replaced, false, true,
                                       rule.WholeWordsOnly, rule.CaseSensitive);
        // Without a match the text from the previous rules is carried on, and whatever is in
        // replaced is ignored.
        if (count > 0)
            result = replaced;
    }
    return result;
}
