/*
 * Turns a set of model differences into one HTML page. BuildDifferencesHTML gathers the page as a
 * list of lines: a heading from the settings, then per object kind the changed, left-only and
 * right-only entries, which AddDifferenceRows renders as a title row and one two-column row per
 * detail line. Cell text goes through DifferenceCellHTML, which wraps it, splits it at the
 * highlight tags and escapes the pieces between them, so that the markup added here stays markup.
 * WriteDifferencesHTML saves the finished page as UTF-8, the charset its head declares.
 */
#include "compare/zDifferencesHTML.h"

#include "compare/zDifferences.h"
#include "foundation/zFileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/zModelConsts.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace
{
const QString BoldOpen = u"<BOLD>"_s;
const QString BoldClose = u"</BOLD>"_s;
constexpr int WrapLength = 60;

struct TCellColours
{
    const char* LeftBack;
    const char* LeftText;
    const char* RightBack;
    const char* RightText;
};

// On a one-sided line the side without text stays black on white, so only the side that has the
// line is coloured. Unchanged lines, and a status not listed here, come out grey on both sides.
TCellColours ColoursOf(TCRVDifferenceStatus Status)
{
    switch (Status)
    {
    case dsChanged:
        return {"#DBF1F3", "#000080", "#DBF1F3", "#000080"};
    case dsLeftOnly:
        return {"#D7FDAC", "#008000", "#FFFFFF", "#000000"};
    case dsRightOnly:
        return {"#FFFFFF", "#000000", "#D7FDAC", "#008000"};
    default:
        return {"#EEEEEE", "#000000", "#EEEEEE", "#000000"};
    }
}

// Ignores case, as the tag pattern in DifferenceCellHTML does, so both agree on what counts as a
// tag.
QString WithoutHighlightTags(QString Text)
{
    Text.remove(BoldOpen, Qt::CaseInsensitive);
    Text.remove(BoldClose, Qt::CaseInsensitive);
    return Text;
}

// Long lines get a line-break marker (a line feed, which a detail line never holds) after each run
// of words longer than the wrap length, tags counted.
QString WrapCellText(const QString& Text)
{
    // Measured without the tags: 55 visible characters with one highlighted word make 68 raw ones,
    // yet the line stays whole.
    if (WithoutHighlightTags(Text).trimmed().length() <= WrapLength)
        return Text;
    QString result;
    int counter = 0;
    const QStringList words = Text.split(u' ');
    for (const QString& word : words)
    {
        // Neither tag contains a blank, so splitting at blanks cannot cut a tag in two. The blank
        // is put back after every word, the last one included.
        result += word + u' ';
        counter += int(word.length()) + 1;
        // Words of 20 characters count 21, 42, 63, so the break follows the third word. A single
        // word beyond the limit is not cut; the break comes after it.
        if (counter > WrapLength)
        {
            result += u'\n';
            counter = 0;
        }
    }
    return result;
}

QString PlainPieceHTML(const QString& Piece)
{
    // Escaping has to come first: done last, it would turn the "&" of "&nbsp;" and the "<" of
    // "<BR>" into visible text.
    QString html = EscapeHTMLText(Piece);
    html.replace(u' ', u"&nbsp;"_s);
    html.replace(u'\n', u"<BR>"_s);
    return html;
}

// Anchor and Caption are written unescaped, so they must be free of markup characters, as the
// fixed section table in BuildDifferencesHTML is.
QString SectionHeader(const QString& Anchor, const QString& Caption)
{
    return u"<TR><TD colspan=2 BGCOLOR=\"#FFFFFF\"><FONT size=\"4\"><BR><H2><A NAME=\""_s + Anchor + u"\">"_s +
           Caption + u"</A></H2></FONT></TD></TR>"_s;
}

// Gives "A - B" when both sides have a name, even if the names are equal, and otherwise the one
// name there is. The result is raw text; the caller escapes it.
QString DifferenceTitle(const TCRVDifference& Difference)
{
    if (!Difference.LeftName.isEmpty() && !Difference.RightName.isEmpty())
        return Difference.LeftName + u" - "_s + Difference.RightName;
    return Difference.LeftName.isEmpty() ? Difference.RightName : Difference.LeftName;
}

void AddDifferenceRows(QStringList& Lines, const TCRVDifference& Difference)
{
    Lines << u"<TR>"_s;
    Lines << u"<TD COLSPAN=2 BGCOLOR=\"#666666\"><FONT FACE=\"courier\" size=\"2\" color=\"#FFFFFF\"><H3>"_s;
    Lines << EscapeHTMLText(DifferenceTitle(Difference));
    Lines << u"</H3></FONT></TD></TR>"_s;
    for (const auto& item : Difference.Details)
    {
        const TCellColours colours = ColoursOf(item->Status);
        auto cellOpen = [](const char* Back, const char* Fore) {
            return u"<TD BGCOLOR="_s + QLatin1StringView(Back) + u"><FONT FACE=\"courier\" size=\"2\" COLOR="_s +
                   QLatin1StringView(Fore) + u">"_s;
        };
        Lines << u"<TR>"_s;
        Lines << cellOpen(colours.LeftBack, colours.LeftText);
        Lines << DifferenceCellHTML(item->LeftString);
        Lines << u"</FONT></TD>"_s;
        Lines << cellOpen(colours.RightBack, colours.RightText);
        Lines << DifferenceCellHTML(item->RightString);
        Lines << u"</FONT></TD>"_s << u"</TR>"_s;
    }
}
} // namespace

QString EscapeHTMLText(const QString& Text)
{
    QString html = Text.toHtmlEscaped();
    // Qt's escaping leaves the apostrophe alone. Replacing it afterwards keeps the "&" of "&#39;"
    // from being escaped again.
    html.replace(u'\'', u"&#39;"_s);
    return html;
}

QString DifferenceCellHTML(const QString& Text)
{
    // Wrapping works on the raw text, so an "&" counts as one character and not as the five of
    // "&amp;".
    const QString wrapped = WrapCellText(Text);
    static const QString highlightOpen =
        u"<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">"_s;
    static const QString highlightClose = u"</SPAN></FONT>"_s;
    // The highlight tags are the only markup of a detail line; everything between them is text.
    static const QRegularExpression tags(u"<BOLD>|</BOLD>"_s, QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype from = 0;
    for (auto it = tags.globalMatch(wrapped); it.hasNext();)
    {
        const auto match = it.next();
        result += PlainPieceHTML(wrapped.mid(from, match.capturedStart() - from));
        // The length alone tells the tags apart: the opening one has 6 characters, the closing one
        // 7.
        result += match.capturedLength() == BoldOpen.length() ? highlightOpen : highlightClose;
        from = match.capturedEnd();
    }
    result += PlainPieceHTML(wrapped.mid(from));
    // An empty side, such as the right cell of a left-only line, still gets a blank as its
    // content.
    return result.isEmpty() ? u"&nbsp;"_s : result;
}

QString BuildDifferencesHTML(const TCRVDifferences& Differences, const TCRVSettingsList& Settings)
{
    const QString title = EscapeHTMLText(Settings.GetValue(u"TITLE"_s));
    QStringList lines;
    lines << u"<html><head><meta charset=\"utf-8\"><title>"_s + title + u"</title>"_s;
    lines << u"<body bgcolor=\"#ffffff\">"_s;
    lines << u"<FONT FACE=\"verdana\" size=\"2\" COLOR=#333333>"_s;
    lines << u"<H1>"_s + title + u"</H1>"_s;
    lines << Settings.GetValue(u"TEXTAFTERTITLE"_s);
    lines << u"<BR><BR>"_s;
    lines << u"<TABLE border=0 CELLSPACING=1 CELLPADDING=1 bgcolor=\"#ffffff\"> "_s;
    lines << u"<TR>"_s << u"<TD>"_s << u"<B>"_s + EscapeHTMLText(Settings.GetValue(u"LEFT"_s)) + u"</B>"_s
          << u"</TD>"_s << u"<TD>"_s << u"<B>"_s + EscapeHTMLText(Settings.GetValue(u"RIGHT"_s)) + u"</B>"_s
          << u"</TD>"_s << u"</TR>"_s;

    struct TSection
    {
        TCRVObjectKind Kind;
        const char16_t* Anchor;
        const char16_t* Caption;
    };
    static const TSection sections[] = {{okEntity, u"tables", u"Tables"},
                                        {okView, u"views", u"Views"},
                                        {okProcedure, u"procedures", u"Procedures"},
                                        {okSequence, u"sequences", u"Sequences"},
                                        {okDomain, u"domains", u"Domains"},
                                        {okRule, u"rules", u"Rules"}};
    for (const TSection& section : sections)
    {
        QList<TCRVDifference*> groups[3];
        // This is also the order inside a section. Unchanged entries are not collected, so they do
        // not appear on the page.
        const TCRVDifferenceStatus statuses[3] = {dsChanged, dsLeftOnly, dsRightOnly};
        bool any = false;
        for (int i = 0; i < 3; ++i)
        {
            // All three groups are collected before anything is written, because a kind without
            // entries gets no section header.
            Differences.CollectByKindAndStatus(groups[i], section.Kind, statuses[i]);
            any = any || !groups[i].isEmpty();
        }
        if (!any)
            continue;
        lines << SectionHeader(QString::fromUtf16(section.Anchor), QString::fromUtf16(section.Caption));
        for (const auto& group : groups)
            for (const TCRVDifference* difference : group)
                AddDifferenceRows(lines, *difference);
    }
    lines << u"</TABLE>"_s << u"</FONT>"_s << u"</BODY>"_s << u"</HTML>"_s;
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

void WriteDifferencesHTML(const TCRVDifferences& Differences, const TCRVSettingsList& Settings)
{
    // The page is complete in memory before the save begins.
    SaveBytesToFile(Settings.GetValue(u"FILENAME"_s), BuildDifferencesHTML(Differences, Settings).toUtf8());
}
