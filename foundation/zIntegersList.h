#pragma once

#include <QList>
#include <QString>

// An ordered list of 32-bit integers (mostly object identifiers), with a comma-separated text
// form and an XML form. Index errors throw ECRVError.
class TIntegersList
{
public:
    TIntegersList() = default;
    virtual ~TIntegersList() = default;

    int Add(qint32 Value);
    qint32 GetItem(int Index) const;
    void SetItem(int Index, qint32 Value);
    int IndexOf(qint32 Value) const;
    virtual void Clear();
    // Ascending.
    virtual void Sort();
    int Count() const { return int(m_Items.size()); }
    void Delete(int Index);
    // Index may be Count() to append.
    void Insert(int Index, qint32 Value);
    void Exchange(int Index1, int Index2);

    // "5,-2,10"; empty for an empty list.
    QString GetCommaText() const;
    // Clears, then adds every item of the comma text that is an integer; other items are skipped.
    void SetCommaText(const QString& Text);
    // CR LF, "<Tag>", the comma text, CR LF, "</Tag>".
    QString GetXML(const QString& Tag) const;

    QList<qint32>::const_iterator begin() const { return m_Items.cbegin(); }
    QList<qint32>::const_iterator end() const { return m_Items.cend(); }

private:
    QList<qint32> m_Items;
};
