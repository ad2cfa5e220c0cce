/*
 * Builds and trims short pieces of SQL script text. One routine picks the table name out of an
 * INSERT, one takes a terminator off the end of a statement, and the others wrap text in comment
 * marks. Both comment makers return an empty string for blank text and send the rest through
 * CommentSafeText, which breaks up comment marks found inside it.
 */
#include "ddl/zSQLUtils.h"

#include "foundation/zStringUtils.h"

namespace {

const int CommentWidth = 70;

QString CommentBorder(const QString& CommentBegin, const QString& CommentEnd)
{
    return CommentBegin + QLatin1Char(' ') + QString(CommentWidth, QLatin1Char('-')) + QLatin1Char(' ') +
           CommentEnd;
}

} // namespace

QString CommentSafeText(const QString& Text, const QString& CommentBegin, const QString& CommentEnd,
                        bool OneLine)
{
    QString text = Text;
    // Most texts are captions and names: one line and no comment mark, given back as they are.
    if (OneLine && (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))) {
        // The pair goes first so that it becomes one blank: "a\r\nb" gives "a b", where replacing
        // each character separately would leave two.
        text.replace(CRLF, QStringLiteral(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    // Without a closer the comment runs to the end of its line, so there is no mark to break.
    if (CommentEnd.trimmed().isEmpty())
        return text;
    for (const QString& mark : {CommentBegin.trimmed(), CommentEnd.trimmed()}) {
        if (mark.size() < 2 || !text.contains(mark))
            continue;
        const QString broken = mark.left(1) + QLatin1Char(' ') + mark.mid(1);
        // One pass can leave a new occurrence behind: with the mark "--", the text "---" first
        // becomes "- --" and only then "- - -".
        while (text.contains(mark))
            text.replace(mark, broken);
    }
    return text;
}

QString GetStatementTableName(const QString& SQL)
{
    const qsizetype into = SQL.indexOf(QLatin1String("INTO "), 0, Qt::CaseInsensitive);
    if (into < 0)
        return QString();
    QString name;
    static const QString select = QStringLiteral(" SELECT");
    // Starts behind the five characters of "INTO ". For "INSERT INTO T1 SELECT" the name grows to
    // "T1 SELECT" and loses the last seven characters again.
    for (qsizetype i = into + 5; i < SQL.size() && SQL[i] != QLatin1Char('('); ++i) {
        name.append(SQL[i]);
        if (EndsWithText(name, select)) {
            name.chop(select.size());
            break;
        }
    }
    return TrimControl(name);
}

QString StripTrailingTerminator(const QString& Statement, const QString& Terminator)
{
    QString terminator = Terminator;
    terminator.remove(QStringLiteral("#13#10"), Qt::CaseInsensitive);
    terminator = TrimBlanksAndLineBreaks(terminator);
    QString statement = TrimBlanksAndLineBreaks(Statement);
    // At most one terminator is taken off, so "A;;" gives "A;".
    if (!terminator.isEmpty() && EndsWithText(statement, terminator))
        statement.chop(terminator.size());
    return statement;
}

QString MakeCommentBlock(const QString& Text, const QString& CommentBegin, const QString& CommentEnd)
{
    if (TrimControl(Text).isEmpty())
        return QString();
    // A script has a block for every table, all with the same marks.
    thread_local QString lastBegin, lastEnd, border;
    // The border is kept per thread and rebuilt when either mark changes; an empty one means none
    // has been built yet.
    if (border.isEmpty() || lastBegin != CommentBegin || lastEnd != CommentEnd) {
        lastBegin = CommentBegin;
        lastEnd = CommentEnd;
        border = CommentBorder(CommentBegin, CommentEnd);
    }
    const QStringList lines = TextToStringList(Text);
    QString block;
    block.reserve((lines.size() + 2) * (border.size() + CRLF.size()));
    block += CRLF;
    block += border;
    block += CRLF;
    for (const QString& line : lines) {
        const QString text = CommentSafeText(line, CommentBegin, CommentEnd, true);
        block += CommentBegin;
        block += QLatin1Char(' ');
        block += text;
        // Longer text is not cut, so its closing mark stands further right than the others.
        if (text.size() < CommentWidth)
            block += QString(CommentWidth - text.size(), QLatin1Char(' '));
        block += QLatin1Char(' ');
        block += CommentEnd;
        block += CRLF;
    }
    block += border;
    return block;
}

QString MakeCommentLine(const QString& Text, const QString& CommentBegin, const QString& CommentEnd)
{
    if (TrimControl(Text).isEmpty())
        return QString();
    return CRLF + CommentBegin + QLatin1Char(' ') + CommentSafeText(Text, CommentBegin, CommentEnd, true) + QLatin1Char(' ') +
           CommentEnd;
}
