#pragma once

#include <QString>

// Routines on single SQL texts: the table of an INSERT statement, a target's terminator at the end
// of a statement, and the two comment forms of generated scripts.

// The table name after the first "INTO ", up to "(" or " SELECT"; empty without "INTO ".
QString GetStatementTableName(const QString& SQL);
// Statement trimmed (blanks and line breaks), without Terminator at its end (compared without
// regard to case). "#13#10" in Terminator is dropped first.
QString StripTrailingTerminator(const QString& Statement, const QString& Terminator);
// A line break, a border, every line of Text padded to 70 characters between the marks, and a
// closing border without a line break; empty for a blank text.
// A text from the model inside a comment: it may not end the comment nor open one inside it
// (PostgreSQL nests block comments). Every occurrence of the opener and the closer is broken by a
// blank; with OneLine, line breaks become blanks.
QString CommentSafeText(const QString& Text, const QString& CommentBegin, const QString& CommentEnd,
                        bool OneLine);
QString MakeCommentBlock(const QString& Text, const QString& CommentBegin, const QString& CommentEnd);
// A line break and Text between the marks; empty for a blank text.
QString MakeCommentLine(const QString& Text, const QString& CommentBegin, const QString& CommentEnd);
