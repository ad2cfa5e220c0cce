#pragma once

// The lines of a text as TextToStringList cuts them (at CR LF, CR or LF; a break at the very end
// adds no empty line), read one after the other as views into the text, so that a text is taken
// line by line without making a string of each line.

#include <QStringView>

class TTextLines
{
public:
    explicit TTextLines(QStringView Text) : m_Text(Text), m_CR(Text.indexOf(u'\r')), m_LF(Text.indexOf(u'\n'))
    {
    }

    // The next line; false after the last.
    bool Next(QStringView& Line)
    {
        if (m_CR < 0 && m_LF < 0) {
            if (m_Start >= m_Text.size())
                return false;
            Line = m_Text.sliced(m_Start);
            m_Start = m_Text.size();
            return true;
        }
        // The next of each break character at or after the start, found by the library's search.
        const bool atCR = m_CR >= 0 && (m_LF < 0 || m_CR < m_LF);
        qsizetype i = atCR ? m_CR : m_LF;
        Line = m_Text.sliced(m_Start, i - m_Start);
        if (atCR && m_LF == i + 1)
            ++i;
        m_Start = i + 1;
        if (m_CR >= 0 && m_CR < m_Start)
            m_CR = m_Text.indexOf(u'\r', m_Start);
        if (m_LF >= 0 && m_LF < m_Start)
            m_LF = m_Text.indexOf(u'\n', m_Start);
        return true;
    }

private:
    QStringView m_Text;
    qsizetype m_Start = 0;
    qsizetype m_CR;
    qsizetype m_LF;
};
