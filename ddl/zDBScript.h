#pragma once

#include "foundation/zLogger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDBConnection;
class TCRVDatabaseSettings;
class TCRVSQLScriptParser;

struct TCRVStatement
{
    QString SQL;
};

// The text of a whole SQL script turned into statements: literals cut out into a string table
// (so their terminators and quotes never split), comments removed, then split at the target's
// terminator. Fill SourceLines, Prepare (which takes them), then read StatementList and
// StringTable.
class TDBScript
{
public:
    using TLogEvent = std::function<void(TDBScript* Sender, TCRVMessageKind Kind, const QString& Text)>;

    explicit TDBScript(TDBConnection* Connection);
    virtual ~TDBScript();
    TDBScript(const TDBScript&) = delete;
    TDBScript& operator=(const TDBScript&) = delete;

    QStringList Lines;
    // The script while it is prepared, every line followed by CR LF: the comment remover and the
    // splitter read and write it; Lines holds the same lines once the string table is built.
    QString ScriptText;
    std::vector<std::unique_ptr<TCRVStatement>> StatementList;
    TDBConnection* Connection = nullptr;
    QStringList SourceLines;
    QStringList StringTable;
    // Statements that do not begin with CREATE, ALTER or DROP belong to the one before.
    bool JoinContinuations = true;
    TLogEvent OnLog;

    // The steps of Prepare, each on Lines.
    void SplitIntoStatements();
    void RemoveComments();

    void Prepare();
    void BuildStringTable();
    // Literal (the text between its delimiters) stored in its delimiters with "#13#10" for
    // each line break; its index in Table. Kinds: 0 apostrophes, 1 double quotes, 2 brackets,
    // 3 back quotes.
    static int AddToStringTable(const QString& Literal, int Kind, QStringList& Table);
    bool IsContinuation(const QString& Text) const;
    TCRVDatabaseSettings* GetDatabaseSettings() const;
    // The line (from 1) of Lines where Statement begins, searched from line From on; From is
    // moved there, so statements looked up in order are found in one pass. 0: not found.
    int StatementLine(const QString& Statement, int& From) const;

protected:
    // The same steps on ScriptText, the targets' own rules.
    virtual void SplitScriptText();
    virtual void RemoveScriptComments();
    // Text as the lines it holds, every line followed by CR LF, into ScriptText.
    void SetScriptText(QString Text);
    // Joins again the statements that a terminator inside a compound body cut: the BEGIN ... END
    // of a trigger or routine, and the declarations before its BEGIN. Separator is put back
    // between the parts. A body still open at the end of the script is an error.
    void JoinCompoundBodies(const QString& Separator);
    void LogError(const QString& Text);

private:
    void DoLog(const QString& Text);
    // Replaces every literal by its string-table token; the table takes the apostrophe literals
    // first, or the double-quoted ones when the target quotes with double quotes, then brackets
    // and, with BackQuotes, back-quoted names.
    void CutLiterals(QString& Text, bool ApostrophesFirst, bool BackQuotes);

    // Kept from one Prepare to the next: a script prepared for each of many texts builds its
    // tokenizer once.
    std::unique_ptr<TCRVSQLScriptParser> m_Splitter;
};
