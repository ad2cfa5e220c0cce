#pragma once

#include "foundation/zRareValue.h"
#include "foundation/zSmallFunction.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// An ordered list of named text values; names are compared without regard to case and a name
// that is absent reads as the empty text. Two text forms: a block of one XML element per setting
// (GetXML/ReadFromXML) and one line of Name=Value pairs joined by ";" (GetText/SetText).
class TCRVSettingsList
{
public:
    TCRVSettingsList();
    // Not deleted through a pointer to a base: no table of virtuals, a word less in every model object.
    ~TCRVSettingsList();
    TCRVSettingsList(const TCRVSettingsList&) = delete;
    TCRVSettingsList& operator=(const TCRVSettingsList&) = delete;

    // Called once per added setting and once per real change of a value. Set on few lists (a
    // model object's extra properties never), so a word each.
    TRareValue<TSmallFunction<void(TCRVSettingsList*)>> OnChange;

    const QStringList& Names() const;
    const QStringList& Values() const;

    void Clear();
    int Count() const { return m_Data ? int(m_Data->Names.size()) : 0; }
    // Empty past the end; throws ECRVError for a negative index.
    QString GetName(int Index) const;
    // No event and no uniqueness check; throws ECRVError for an index out of range.
    void SetName(int Index, const QString& Name);
    int IndexOfName(const QString& Name) const;
    QString GetValue(const QString& Name) const;
    // Adds the setting or replaces its value; the stored name keeps its first letter case.
    void SetValue(const QString& Name, const QString& Value);
    void PutValue(const QString& Name, const QString& Value);
    void Delete(const QString& Name);
    // Throws ECRVError for an index out of range.
    void Move(int FromIndex, int ToIndex);
    // Clears, then copies both lists as they are (duplicates included; no event).
    void Assign(const TCRVSettingsList& Source);
    // Clears, then AssignStrings.
    void Assign(const QStringList& Source);
    // Merges Name=Value lines; a name that occurs twice takes the value of its first line.
    void AssignStrings(const QStringList& Strings);
    void AddSettings(const TCRVSettingsList& Other);

    QString GetXML(const QString& Tag) const;
    // The same block, appended to XML.
    void AppendXML(QString& XML, const QString& Tag) const;
    // Merges the elements of the content of such a block; names come back as their tags.
    void ReadFromXML(const QString& XML);
    QString GetText() const;
    void SetText(const QString& Text);

private:
    void Changed();
    void CheckIndex(int Index, int Count) const;

    // Most lists (a model object's extra properties) stay empty: their data is made on the first
    // setting.
    struct TData
    {
        QStringList Names;
        QStringList Values;
        // Folded name -> slot of its first entry; rebuilt when an edit other than an append,
        // delete, move or rename invalidates it. Slots are in the order of the entries, and a
        // deleted entry leaves its slot empty: an entry's index is the number of full slots
        // before its own, which Live (a Fenwick tree over the slots) counts, so a delete touches
        // no other entry of the lookup.
        QHash<QString, int> Lookup;
        std::vector<int> Live = std::vector<int>(16);
        int Slots = 0;
        bool LookupValid = true;
        // Whether two names fold alike; without such names a delete, move or rename patches the
        // lookup instead of leaving it to be rebuilt.
        bool HasDuplicates = false;
    };
    TData& Data();
    std::unique_ptr<TData> m_Data;
};
