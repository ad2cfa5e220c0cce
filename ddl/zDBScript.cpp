#include "ddl/zDBScript.h"

#include "ddl/zDBConnection.h"
#include "ddl/zParseScript.h"

#include "model/zDatabaseSettings.h"
#include "model/zImporterUtils.h"

#include "foundation/zStringUtils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

const QString Apostrophe = QStringLiteral("'");

// A statement whose code runs in a body of its own, where the terminator may stand inside.
bool IsCompoundHead(const QString& Statement)
{
    static const QRegularExpression head(
        QStringLiteral(
            "^\\s*(?:(?:CREATE|ALTER|RECREATE)(?:\\s+(?:OR\\s+(?:REPLACE|ALTER)|DEFINER\\s*=\\s*\\S+|TEMP|"
            "TEMPORARY|SQL\\s+SECURITY\\s+\\w+|(?:NON)?EDITIONABLE|AGGREGATE))*\\s+(?:TRIGGER|PROCEDURE|"
            "FUNCTION|EVENT|PACKAGE)|EXECUTE\\s+BLOCK)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return head.match(Statement).hasMatch();
}

// How a compound statement stands at its end: the depth of its open BEGIN and CASE blocks,
// whether a block was seen, and whether declarations wait for their block.
struct TBodyState
{
    int Depth = 0;
    bool BlockSeen = false;
    bool Declarations = false;
    bool Open() const { return Depth > 0 || (!BlockSeen && Declarations); }
};

// The words that open and close blocks, and those that follow BEGIN and END.
enum TBodyWord
{
    bwOther = -1,
    bwBegin,
    bwEnd,
    bwCase,
    bwIf,
    bwLoop,
    bwWhile,
    bwRepeat,
    bwFor,
    bwTransaction,
    bwTran,
    bwWork,
    bwDeclare
};

// Which of them Word is, in upper case, without making a string of a word of ASCII letters.
TBodyWord BodyWord(QStringView Word)
{
    static const QLatin1StringView words[] = {
        QLatin1StringView("BEGIN"),  QLatin1StringView("END"),         QLatin1StringView("CASE"),
        QLatin1StringView("IF"),     QLatin1StringView("LOOP"),        QLatin1StringView("WHILE"),
        QLatin1StringView("REPEAT"), QLatin1StringView("FOR"),         QLatin1StringView("TRANSACTION"),
        QLatin1StringView("TRAN"),   QLatin1StringView("WORK"),        QLatin1StringView("DECLARE")};
    // Upper case never makes a word shorter.
    if (Word.size() > QLatin1StringView("TRANSACTION").size())
        return bwOther;
    const bool ascii = std::all_of(Word.begin(), Word.end(), [](QChar C) { return C.unicode() < 128; });
    const QString upper = ascii ? QString() : Word.toString().toUpper();
    for (int w = 0; w < int(std::size(words)); ++w)
        if (ascii ? SameText(Word, words[w]) : upper == words[w])
            return TBodyWord(w);
    return bwOther;
}

void ScanBody(const QString& Text, TBodyState& State)
{
    const qsizetype n = Text.size();
    // The word or character before; only BEGIN and END matter.
    TBodyWord previous = bwOther;
    qsizetype i = 0;
    const auto isWordChar = [](QChar C) {
        return C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('$');
    };
    while (i < n) {
        const QChar c = Text[i];
        if (!c.isLetter() && c != QLatin1Char('_')) {
            if (!c.isSpace())
                previous = bwOther;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && isWordChar(Text[end]))
            ++end;
        // A name after a dot (NEW.end) or a string-table token (%s1%) is no keyword.
        const bool qualified =
            (i > 0 && Text[i - 1] == QLatin1Char('.')) || (i > 0 && Text[i - 1] == QLatin1Char('%'));
        const TBodyWord word = BodyWord(QStringView(Text).sliced(i, end - i));
        i = end;
        if (qualified) {
            previous = word;
            continue;
        }
        if (previous == bwEnd && (word == bwIf || word == bwLoop || word == bwWhile || word == bwRepeat ||
                                  word == bwFor || word == bwCase)) {
            // END CASE closed the CASE; the others close a construct that opened no block.
            if (word != bwCase)
                ++State.Depth;
            previous = word;
            continue;
        }
        if (previous == bwBegin && (word == bwTransaction || word == bwTran || word == bwWork))
            --State.Depth;
        if (word == bwBegin || word == bwCase) {
            ++State.Depth;
            State.BlockSeen = true;
        } else if (word == bwEnd) {
            if (State.Depth > 0)
                --State.Depth;
        } else if (word == bwDeclare) {
            State.Declarations = true;
        }
        previous = word;
    }
}

} // namespace

TDBScript::TDBScript(TDBConnection* Connection) : Connection(Connection) {}

TDBScript::~TDBScript()
{
    while (!StatementList.empty())
        StatementList.pop_back();
}

TCRVDatabaseSettings* TDBScript::GetDatabaseSettings() const
{
    return Connection ? Connection->DatabaseSettings.get() : nullptr;
}

void TDBScript::DoLog(const QString& Text)
{
    if (OnLog)
        OnLog(this, mkInfo, Text);
}

void TDBScript::LogError(const QString& Text)
{
    if (OnLog)
        OnLog(this, mkError, Text);
}

int TDBScript::StatementLine(const QString& Statement, int& From) const
{
    const QString first = TrimControl(Statement.section(QLatin1Char('\n'), 0, 0));
    if (first.isEmpty())
        return 0;
    for (int i = qMax(0, From); i < Lines.size(); ++i)
        if (Lines[i].contains(first)) {
            From = i;
            return i + 1;
        }
    return 0;
}

void TDBScript::JoinCompoundBodies(const QString& Separator)
{
    std::vector<std::unique_ptr<TCRVStatement>> joined;
    joined.reserve(StatementList.size());
    TBodyState state;
    bool open = false;
    for (auto& statement : StatementList) {
        if (open) {
            ScanBody(statement->SQL, state);
            QString& body = joined.back()->SQL;
            body += Separator;
            body += CRLF;
            body += statement->SQL;
        } else {
            if (!IsCompoundHead(statement->SQL)) {
                joined.push_back(std::move(statement));
                continue;
            }
            state = TBodyState();
            ScanBody(statement->SQL, state);
            joined.push_back(std::move(statement));
        }
        open = state.Open();
    }
    StatementList = std::move(joined);
    if (open) {
        int from = 0;
        const QString& text = StatementList.back()->SQL;
        const int line = StatementLine(text, from);
        LogError(QStringLiteral(
                     "The body of the statement at line %1 is not closed; it is read as far as it goes: %2")
                     .arg(line)
                     .arg(TrimControl(text.left(80))));
    }
}

void TDBScript::Prepare()
{
    // The lines are taken: a script's text is held once.
    Lines = std::exchange(SourceLines, {});
    DoLog(QStringLiteral("Start prepare."));
    BuildStringTable();
    DoLog(QStringLiteral("End prepare."));
    DoLog(QStringLiteral("Start parsing."));
    SplitScriptText();
    DoLog(QStringLiteral("End parsing."));
    ScriptText = QString();
}

void TDBScript::BuildStringTable()
{
    DoLog(QStringLiteral("Preparing the SQL script."));
    ScriptText = StringListText(std::exchange(Lines, {}));
    ScriptText.replace(QLatin1Char('\t'), QLatin1Char(' '));
    StringTable.clear();
    RemoveScriptComments();
    DoLog(QStringLiteral("Building strings table."));

    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    const bool apostrophesFirst = !settings || settings->QUOTE == Apostrophe;
    // Back-quoted names (MySQL) hold blanks and quotes as well.
    CutLiterals(ScriptText, apostrophesFirst,
                settings && settings->DELIMITERDDLBEGIN.startsWith(QLatin1Char('`')));
    Lines = TextToStringList(ScriptText);
}

void TDBScript::SetScriptText(QString Text)
{
    // Most texts hold their lines so already: every CR with its LF, and one at the end.
    const qsizetype breaks = Text.count(CRLF);
    if (Text.count(QLatin1Char('\r')) == breaks && Text.count(QLatin1Char('\n')) == breaks &&
        (Text.isEmpty() || Text.endsWith(CRLF)))
        ScriptText = std::move(Text);
    else
        ScriptText = StringListText(TextToStringList(Text));
}

void TDBScript::CutLiterals(QString& Text, bool ApostrophesFirst, bool BackQuotes)
{
    // One pass finds the literals, the first opening character winning, so a quote inside a
    // literal of the other kind ("it's") stays in it. The table is filled kind by kind.
    struct TSpan
    {
        qsizetype Open;
        qsizetype Close;
        int Kind;
    };
    static const QChar opens[] = {QLatin1Char('\''), QLatin1Char('"'), QLatin1Char('['), QLatin1Char('`')};
    static const QChar closes[] = {QLatin1Char('\''), QLatin1Char('"'), QLatin1Char(']'), QLatin1Char('`')};
    std::vector<TSpan> spans;
    // The next opening character of each kind: the scan jumps from one to the next.
    qsizetype next[] = {Text.indexOf(opens[0]), Text.indexOf(opens[1]), Text.indexOf(opens[2]),
                        BackQuotes ? Text.indexOf(opens[3]) : -1};
    // Once a bracket finds no close, no later one does (the doubled closes after it pair up).
    bool bracketsOpen = false;
    for (qsizetype i = 0;;) {
        int kind = -1;
        for (int k = 0; k < 4; ++k) {
            if (next[k] >= 0 && next[k] < i)
                next[k] = Text.indexOf(opens[k], i);
            if (next[k] >= 0 && (kind < 0 || next[k] < next[kind]))
                kind = k;
        }
        if (kind < 0)
            break;
        i = next[kind];
        qsizetype close = kind == 2 && bracketsOpen ? -1 : Text.indexOf(closes[kind], i + 1);
        // A name's delimiter written twice inside it stays in the one literal.
        while (kind > 0 && close >= 0 && close + 1 < Text.size() && Text[close + 1] == closes[kind])
            close = Text.indexOf(closes[kind], close + 2);
        if (close < 0) {
            bracketsOpen = bracketsOpen || kind == 2;
            ++i;
            continue;
        }
        spans.push_back({i, close, kind});
        i = close + 1;
    }
    if (spans.empty())
        return;
    std::vector<int> indexes(spans.size());
    StringTable.reserve(StringTable.size() + qsizetype(spans.size()));
    const int order[] = {ApostrophesFirst ? 0 : 1, ApostrophesFirst ? 1 : 0, 2, 3};
    for (int kind : order)
        for (size_t n = 0; n < spans.size(); ++n)
            if (spans[n].Kind == kind) {
                // The literal with its own delimiters, as AddToStringTable stores it.
                QString entry = Text.sliced(spans[n].Open, spans[n].Close - spans[n].Open + 1);
                if (entry.contains(CRLF))
                    entry.replace(CRLF, QStringLiteral("#13#10"));
                indexes[n] = int(StringTable.size());
                StringTable.append(std::move(entry));
            }
    QString result;
    result.reserve(Text.size());
    qsizetype pos = 0;
    for (size_t n = 0; n < spans.size(); ++n) {
        result.append(QStringView(Text).mid(pos, spans[n].Open - pos));
        char token[16];
        const int length = std::snprintf(token, sizeof token, "%%s%d%%", indexes[n]);
        result.append(QLatin1StringView(token, length));
        pos = spans[n].Close + 1;
    }
    result.append(QStringView(Text).mid(pos));
    Text = result;
}

int TDBScript::AddToStringTable(const QString& Literal, int Kind, QStringList& Table)
{
    static const QString delimiters[][2] = {{QStringLiteral("'"), QStringLiteral("'")},
                                            {QStringLiteral("\""), QStringLiteral("\"")},
                                            {QStringLiteral("["), QStringLiteral("]")},
                                            {QStringLiteral("`"), QStringLiteral("`")}};
    if (Kind < 0 || Kind > 3)
        return 0;
    QString entry = Literal;
    entry.replace(CRLF, QStringLiteral("#13#10"));
    Table.append(delimiters[Kind][0] + entry + delimiters[Kind][1]);
    return int(Table.size() - 1);
}

void TDBScript::RemoveComments()
{
    ScriptText = StringListText(std::exchange(Lines, {}));
    RemoveScriptComments();
    Lines = TextToStringList(std::exchange(ScriptText, {}));
}

void TDBScript::SplitIntoStatements()
{
    ScriptText = StringListText(Lines);
    SplitScriptText();
    ScriptText = QString();
}

void TDBScript::RemoveScriptComments()
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    const QString quote = settings ? settings->QUOTE : Apostrophe;
    QString text;
    RemoveSQLComments(ScriptText, quote, quote, text, Apostrophe,
                      settings ? TargetLineComments(settings->LINECOMMENT) : AnySQLLineComments());
    ScriptText = std::move(text);
}

bool TDBScript::IsContinuation(const QString& Text) const
{
    if (!JoinContinuations)
        return false;
    const QStringView head = TrimControlView(Text);
    return !StartsWithText(head, u"CREATE ") && !StartsWithText(head, u"ALTER ") && !StartsWithText(head, u"DROP ");
}

void TDBScript::SplitScriptText()
{
    StatementList.clear();
    if (!m_Splitter)
        m_Splitter = std::make_unique<TCRVSQLScriptParser>();
    TCRVSQLScriptParser& parser = *m_Splitter;
    parser.Clear();
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    QString terminator = settings ? settings->TERMINATOR : QStringLiteral(";");
    terminator.remove(QStringLiteral("#10"), Qt::CaseInsensitive);
    terminator.remove(QStringLiteral("#13"), Qt::CaseInsensitive);
    parser.Terminator = terminator;
    parser.SplitMode = smTerminator;
    parser.Compact = false;
    parser.Parse(ScriptText);
    // The last statement needs no terminator: a script that ends without one keeps it.
    parser.Finish();
    for (const QString& statement : parser.Statements) {
        if (!StatementList.empty() && IsContinuation(statement)) {
            QString& previous = StatementList.back()->SQL;
            previous += terminator;
            previous += CRLF;
            previous += statement;
        } else {
            StatementList.push_back(std::make_unique<TCRVStatement>(TCRVStatement{statement}));
        }
    }
    // The statements are held by the list alone, so the joining of bodies leaves no copies.
    parser.Statements.clear();
    JoinCompoundBodies(terminator);
}
