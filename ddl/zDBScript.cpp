#include "ddl/zDBScript.h"

#include "ddl/zDBConnection.h"
#include "ddl/zParseScript.h"

#include "model/zDatabaseSettings.h"
#include "model/zImporterUtils.h"

#include "foundation/zStringUtils.h"

namespace {

const QString Apostrophe = QStringLiteral("'");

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

void TDBScript::Prepare()
{
    Lines = SourceLines;
    DoLog(QStringLiteral("Start prepare."));
    BuildStringTable();
    DoLog(QStringLiteral("End prepare."));
    DoLog(QStringLiteral("Start parsing."));
    SplitIntoStatements();
    DoLog(QStringLiteral("End parsing."));
}

void TDBScript::BuildStringTable()
{
    DoLog(QStringLiteral("Preparing the SQL script."));
    for (QString& line : Lines)
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    StringTable.clear();
    RemoveComments();
    DoLog(QStringLiteral("Building strings table."));

    QString text = StringListText(Lines);
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    const bool apostrophesFirst = !settings || settings->QUOTE == Apostrophe;
    // Back-quoted names (MySQL) hold blanks and quotes as well.
    CutLiterals(text, apostrophesFirst, settings && settings->DELIMITERDDLBEGIN.startsWith(QLatin1Char('`')));
    Lines = TextToStringList(text);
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
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        const int kind = c == opens[0]                 ? 0
                         : c == opens[1]               ? 1
                         : c == opens[2]               ? 2
                         : BackQuotes && c == opens[3] ? 3
                                                       : -1;
        if (kind < 0)
            continue;
        const qsizetype close = Text.indexOf(closes[kind], i + 1);
        if (close < 0)
            continue;
        spans.push_back({i, close, kind});
        i = close;
    }
    if (spans.empty())
        return;
    std::vector<int> indexes(spans.size());
    const int order[] = {ApostrophesFirst ? 0 : 1, ApostrophesFirst ? 1 : 0, 2, 3};
    for (int kind : order)
        for (size_t n = 0; n < spans.size(); ++n)
            if (spans[n].Kind == kind)
                indexes[n] = AddToStringTable(Text.mid(spans[n].Open + 1, spans[n].Close - spans[n].Open - 1),
                                              kind, StringTable);
    QString result;
    result.reserve(Text.size());
    qsizetype pos = 0;
    for (size_t n = 0; n < spans.size(); ++n) {
        result.append(QStringView(Text).mid(pos, spans[n].Open - pos));
        result.append(QStringLiteral("%s") + QString::number(indexes[n]) + QLatin1Char('%'));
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
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    const QString quote = settings ? settings->QUOTE : Apostrophe;
    QString text;
    RemoveSQLComments(StringListText(Lines), quote, quote, text, Apostrophe,
                      settings ? TargetLineComments(settings->LINECOMMENT) : AnySQLLineComments());
    Lines = TextToStringList(text);
}

bool TDBScript::IsContinuation(const QString& Text) const
{
    if (!JoinContinuations)
        return false;
    const QString head = TrimControl(Text);
    return !StartsWithText(head, QStringLiteral("CREATE ")) &&
           !StartsWithText(head, QStringLiteral("ALTER ")) && !StartsWithText(head, QStringLiteral("DROP "));
}

void TDBScript::SplitIntoStatements()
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
    parser.Parse(StringListText(Lines));
    // The last statement needs no terminator: a script that ends without one keeps it.
    parser.Finish();
    for (const QString& statement : parser.Statements) {
        if (!StatementList.empty() && IsContinuation(statement)) {
            QString& previous = StatementList.back()->SQL;
            previous += terminator + CRLF + statement;
        } else {
            StatementList.push_back(std::make_unique<TCRVStatement>(TCRVStatement{statement}));
        }
    }
}
