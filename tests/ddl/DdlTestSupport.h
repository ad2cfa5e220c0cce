#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

inline QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}
