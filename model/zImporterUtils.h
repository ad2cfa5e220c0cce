#pragma once

#include <QString>
#include <QStringList>

class TCRVDataType;
class TCRVDatabaseSettings;
class TCRVEntity;

// Taking SQL text apart for the script importer and the database drivers.
//
// A token list holds, in text order: words, " " for every blank, "(", ")", "," and ";" as tokens
// of their own, an empty item for every line break, and empty items at the end. A blank token is
// an empty item or a single blank. Keywords are compared in upper case (a-z). Indexes count from
// 0; -1 means none.

// ---- Token lists
// Appends the tokens of Text to Tokens (the list is not cleared).
void TokenizeSQLText(const QString& Text, QStringList& Tokens);
int SkipBlankTokens(int Start, const QStringList& Tokens);
int NextNonBlankTokenIndex(int Index, const QStringList& Tokens);
QString GetNextToken(int Index, const QStringList& Tokens);
bool FirstTokenIs(const QString& Word, const QStringList& Tokens);
int FindToken(const QString& Word, int Start, const QStringList& Tokens);
int FindTokenContaining(const QString& Word, int Start, const QStringList& Tokens);
// The first non-blank token after the first Word at or after Start.
int IndexAfterKeyword(const QString& Word, int Start, const QStringList& Tokens);
// Searching back from Start for Word at an index of at least 1: the nearest non-blank token
// before it, 0 when only blanks precede it.
int PrevNonBlankTokenBeforeKeyword(const QString& Word, int Start, const QStringList& Tokens);
// Appends the tokens from Start until Word stands at parenthesis depth 0 and returns Word's index;
// when Word never does, Out is cleared and the result is -1.
int CollectTokensUntilKeyword(const QString& Word, int Start, const QStringList& Tokens, QStringList& Out);
// Deletes the blank lines at the end, then those at the start.
void TrimBlankLines(QStringList& Lines);

// ---- Comments, literals and names
// Only the first character of OpenQuote, CloseQuote and Escape counts. A block comment ends
// only with its own closer ("}" or "*/"); "REM" is a comment only as a word of its own.
// The line-comment markers of a script whose target is unknown: "--", "#", "//" and "REM".
const QStringList& AnySQLLineComments();
// "--" and the target's own line-comment marker.
QStringList TargetLineComments(const QString& LineComment);
void RemoveSQLComments(const QString& Text, const QString& OpenQuote, const QString& CloseQuote,
                       QString& Result, const QString& Escape);
// For a target's code: only LineComments start line comments, and texts in single quotes stay
// as they are too.
void RemoveSQLComments(const QString& Text, const QString& OpenQuote, const QString& CloseQuote,
                       QString& Result, const QString& Escape, const QStringList& LineComments);
void UndoubleQuotesInLiterals(const QString& Text, const QString& OpenQuote, const QString& CloseQuote,
                              QString& Result, const QString& Escape);
// Comment removal by plain text rules: literals are not recognised.
void RemoveCodeComments(const QString& Text, QString& Result);
void RemoveDelimitedStretches(const QString& StartText, const QString& EndText, const QString& Text,
                              QString& Result);
// Quoted texts (with Quote) and then bracketed names become "%s<n>%", n their index in Names.
void ReplaceNamesByPlaceholders(const QString& Text, const QString& Quote, QStringList& Names,
                                QString& Result);
void ExpandNamePlaceholders(const QString& Text, const QStringList& Names, QString& Result);
QString DequoteTypeName(const QString& Text);
// Fills DataType from a column's type definition such as "decimal(10, 2)" or "int identity(1, 1)".
void ParseColumnDefinitionIntoAttribute(const QString& Text, TCRVDataType* DataType);

// ---- Numbering a target writes after the table
// What a table's column has of a sequence beyond the link (the sequence owned by the column, an
// identity) is kept as statements of the table's end script, which the target writes right after
// the table; "%tablename%" in them follows the table's name.
void AppendToEndTableScript(TCRVEntity* Entity, const QString& Statement);
// ALTER SEQUENCE sequence OWNED BY the column, terminated.
QString SequenceOwnerStatement(const TCRVDatabaseSettings& Settings, const QString& SequenceSchema,
                               const QString& Sequence, const QString& Column);
// ALTER TABLE the table ALTER COLUMN the column followed by Clause, terminated.
QString AlterColumnStatement(const TCRVDatabaseSettings& Settings, const QString& Column,
                             const QString& Clause);
