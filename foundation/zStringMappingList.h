#pragma once

#include <QString>
#include <QStringList>

// An ordered list of pairs of texts, looked up in either direction; the last matching pair wins.
// Nothing keeps the pairs unique.
class TCRVStringMappingList
{
public:
    TCRVStringMappingList() = default;
    virtual ~TCRVStringMappingList() = default;

    QStringList Left;
    QStringList Right; // parallel to Left

    virtual void Add(const QString& LeftText, const QString& RightText);
    // An index past the end of a list changes nothing in it; a negative one throws ECRVError.
    virtual void Delete(int Index);
    virtual void Clear();
    int Count() const { return int(Left.size()); }
    void Assign(const TCRVStringMappingList& Other);

    // Exact comparison, letter case included; empty when no pair matches.
    QString LeftToRight(const QString& Text) const;
    QString RightToLeft(const QString& Text) const;
    // Both texts compared in upper case (a-z).
    QString LeftToRightIgnoreCase(const QString& Text) const;
};

// Adds a pair for every line "left=right" of Text (split at the first "="; nothing trimmed);
// lines without "=", and lines with both sides empty, are skipped.
void LoadStringMappingFromText(const QString& Text, TCRVStringMappingList& Mapping);
