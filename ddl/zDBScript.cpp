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
    if (apostrophesFirst) {
        CutLiterals(text, QLatin1Char('\''), QLatin1Char('\''), 0);
        CutLiterals(text, QLatin1Char('"'), QLatin1Char('"'), 1);
    } else {
        CutLiterals(text, QLatin1Char('"'), QLatin1Char('"'), 1);
        CutLiterals(text, QLatin1Char('\''), QLatin1Char('\''), 0);
    }
    CutLiterals(text, QLatin1Char('['), QLatin1Char(']'), 2);
    Lines = TextToStringList(text);
}

void TDBScript::CutLiterals(QString& Text, QChar Open, QChar Close, int Kind)
{
    QString result;
    result.reserve(Text.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = Text.indexOf(Open, pos);
        if (open < 0)
            break;
        const qsizetype close = Text.indexOf(Close, open + 1);
        if (close < 0)
            break;
        result.append(QStringView(Text).mid(pos, open - pos));
        const int index = AddToStringTable(Text.mid(open + 1, close - open - 1), Kind, StringTable);
        result.append(QStringLiteral("%s") + QString::number(index) + QLatin1Char('%'));
        pos = close + 1;
    }
    result.append(QStringView(Text).mid(pos));
    Text = result;
}

int TDBScript::AddToStringTable(const QString& Literal, int Kind, QStringList& Table)
{
    static const QString delimiters[][2] = {{QStringLiteral("'"), QStringLiteral("'")},
                                            {QStringLiteral("\""), QStringLiteral("\"")},
                                            {QStringLiteral("["), QStringLiteral("]")}};
    if (Kind < 0 || Kind > 2)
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
    TCRVSQLScriptParser parser;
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
