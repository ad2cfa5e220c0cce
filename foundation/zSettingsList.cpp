#include "foundation/zSettingsList.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <algorithm>
#include <vector>

namespace {

inline QString NameKey(const QString& Name)
{
    return CaseFolded(Name);
}

} // namespace

void TCRVSettingsList::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TCRVSettingsList::CheckIndex(int Index, int Count) const
{
    if (Index < 0 || Index >= Count)
        throw ECRVError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void TCRVSettingsList::Clear()
{
    m_Names.clear();
    m_Values.clear();
    m_Lookup.clear();
    m_LookupValid = true;
    m_HasDuplicates = false;
}

QString TCRVSettingsList::GetName(int Index) const
{
    if (Index < 0)
        CheckIndex(Index, Count());
    return Index < Count() ? m_Names[Index] : QString();
}

void TCRVSettingsList::SetName(int Index, const QString& Name)
{
    CheckIndex(Index, Count());
    if (m_LookupValid && !m_HasDuplicates) {
        const QString oldKey = NameKey(m_Names[Index]);
        const QString newKey = NameKey(Name);
        if (oldKey != newKey) {
            if (m_Lookup.contains(newKey)) {
                m_LookupValid = false;
            } else {
                m_Lookup.remove(oldKey);
                m_Lookup.insert(newKey, Index);
            }
        }
    } else {
        m_LookupValid = false;
    }
    m_Names[Index] = Name;
}

int TCRVSettingsList::IndexOfName(const QString& Name) const
{
    if (!m_LookupValid) {
        m_Lookup.clear();
        m_HasDuplicates = false;
        for (int i = Count() - 1; i >= 0; --i) {
            const QString key = NameKey(m_Names[i]);
            m_HasDuplicates = m_HasDuplicates || m_Lookup.contains(key);
            m_Lookup.insert(key, i); // the first of equal names wins
        }
        m_LookupValid = true;
    }
    return m_Lookup.value(NameKey(Name), -1);
}

QString TCRVSettingsList::GetValue(const QString& Name) const
{
    const int i = IndexOfName(Name);
    return i < 0 ? QString() : m_Values[i];
}

void TCRVSettingsList::SetValue(const QString& Name, const QString& Value)
{
    const int i = IndexOfName(Name);
    if (i < 0) {
        m_Lookup.insert(NameKey(Name), Count());
        m_Names.append(Name);
        m_Values.append(Value);
        Changed();
        return;
    }
    if (m_Values[i] == Value)
        return;
    m_Values[i] = Value;
    Changed();
}

void TCRVSettingsList::PutValue(const QString& Name, const QString& Value)
{
    SetValue(Name, Value);
}

void TCRVSettingsList::Delete(const QString& Name)
{
    const int i = IndexOfName(Name);
    if (i < 0)
        return;
    m_Names.removeAt(i);
    m_Values.removeAt(i);
    if (m_HasDuplicates) {
        m_LookupValid = false;
        return;
    }
    m_Lookup.remove(NameKey(Name));
    for (int& index : m_Lookup)
        if (index > i)
            --index;
}

void TCRVSettingsList::Move(int FromIndex, int ToIndex)
{
    CheckIndex(FromIndex, Count());
    CheckIndex(ToIndex, Count());
    m_Names.move(FromIndex, ToIndex);
    m_Values.move(FromIndex, ToIndex);
    if (!m_LookupValid || m_HasDuplicates) {
        m_LookupValid = false;
        return;
    }
    for (int& index : m_Lookup)
        if (index == FromIndex)
            index = ToIndex;
        else if (FromIndex < ToIndex && index > FromIndex && index <= ToIndex)
            --index;
        else if (FromIndex > ToIndex && index >= ToIndex && index < FromIndex)
            ++index;
}

void TCRVSettingsList::Assign(const TCRVSettingsList& Source)
{
    if (&Source == this)
        return;
    Clear();
    m_Names = Source.m_Names;
    m_Values = Source.m_Values;
    m_LookupValid = false;
}

void TCRVSettingsList::Assign(const QStringList& Source)
{
    Clear();
    AssignStrings(Source);
}

void TCRVSettingsList::AssignStrings(const QStringList& Strings)
{
    // The value of a name is that of the first line of Strings with that name.
    QHash<QString, QString> firstValues;
    for (const QString& line : Strings) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) {
            const QString key = NameKey(line.left(eq));
            if (!firstValues.contains(key))
                firstValues.insert(key, line.mid(eq + 1));
        }
    }
    for (const QString& line : Strings) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? QString() : line.left(eq);
        SetValue(name, name.isEmpty() ? QString() : firstValues.value(NameKey(name)));
    }
}

void TCRVSettingsList::AddSettings(const TCRVSettingsList& Other)
{
    if (&Other == this)
        return;
    for (int i = 0; i < Other.Count(); ++i)
        SetValue(Other.m_Names[i], Other.m_Values[i]);
}

QString TCRVSettingsList::GetXML(const QString& Tag) const
{
    QString xml;
    AppendXMLBlockStart(xml, Tag);
    for (const QString& name : m_Names)
        AppendXMLElement(xml, name, GetValue(name));
    AppendXMLBlockEnd(xml, Tag);
    return xml;
}

void TCRVSettingsList::ReadFromXML(const QString& XML)
{
    // Every element directly inside the block is a setting, in document order; what is nested
    // deeper is part of its value. A name read twice keeps the value of its first element.
    if (XML.isEmpty())
        return;
    QHash<QString, QString> values;
    for (const TXMLChild& child : ScanXMLChildren(XML)) {
        const QString name = child.Tag.toString();
        const QString key = NameKey(name);
        auto known = values.constFind(key);
        if (known == values.cend()) {
            const QString value =
                child.ContentEnd < 0
                    ? QString()
                    : DecodeXMLText(TrimmedContent(XML, child.ContentBegin, child.ContentEnd));
            known = values.insert(key, value);
        }
        SetValue(name, *known);
    }
}

QString TCRVSettingsList::GetText() const
{
    QString result;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            result += QLatin1Char(';');
        result += m_Names[i];
        result += QLatin1Char('=');
        result += m_Values[i];
    }
    return result;
}

void TCRVSettingsList::SetText(const QString& Text)
{
    QStringList parts;
    SplitString(Text, parts, QStringLiteral(";"));
    AssignStrings(parts);
}
