#pragma once

#include "foundation/zStringMappingList.h"
#include "model/zModelConsts.h"

#include <QString>
#include <QStringList>

#include <array>

class TCRVDatabaseSettings;
class TSLDatatypes;

// The properties shown as columns of every table of a documentation report (21 report lists,
// numbered 0 to 20), their captions and relative widths, and the names of the objects chosen
// when only selected objects are documented.
//
// A caption table maps caption (left) to property key (right); a width table maps key (left) to
// width (right). Keys and captions are looked up exactly: the columns' "Seed" and the domains'
// "seed" are two keys.
class TCRVReportLists
{
public:
    static constexpr int ListCount = 21;

    TCRVReportLists() = default;

    // Object lists for the inclusion mode "INCLUDESELECTED": plain qualified names.
    QStringList SelectedTables;
    QStringList SelectedProcedures;
    QStringList SelectedDomains;
    QStringList SelectedRules;
    QStringList SelectedViews;
    // Filled by the report command only; never stored in templates.
    QStringList SelectedRelationships;
    QStringList SelectedSequences;

    void InitPropertyCaptions();
    void ResetSelectedProperties();

    // nullptr for an id outside 0..20.
    TCRVStringMappingList* GetCaptionMap(int ListID);
    TCRVStringMappingList* GetWidthMap(int ListID);
    QStringList* GetSelectedProperties(int ListID);
    const QStringList* GetDefaultProperties(int ListID) const;
    // 0 for an id outside 0..20.
    static TCRVObjectKind GetListObjectKind(int ListID);
    // The element of a list's selected keys in templates; empty outside 0..20.
    static QString GetListTag(int ListID);

    // The caption table of Kind without what the target cannot have; an unknown kind leaves
    // Captions as it is.
    void GetPropertyCaptions(TCRVObjectKind Kind, TCRVStringMappingList& Captions, const QString& TargetID);
    // Throw ECRVError when the target's definition cannot be read; nothing happens without a target.
    void LoadTargetProperties(QStringList& Keys, const QString& TargetID, TCRVObjectKind Kind);
    void RemoveUnsupportedCaptions(TCRVStringMappingList& Captions, const QString& TargetID, TCRVObjectKind Kind);
    static bool IsPropertyUnsupported(const QString& Key, const TSLDatatypes* DataTypes, TCRVObjectKind Kind,
                                      const TCRVDatabaseSettings& Target);

    QString WriteXML() const;
    // Every list that has an element is replaced; a missing element empties its list (the
    // relationships object list is never read). Always true.
    bool ReadXML(const QString& XML);

private:
    // Kinds of the caption and width tables, in their field order.
    enum Table
    {
        tTables,
        tViews,
        tProcedures,
        tColumns,
        tSequences,
        tRelationships,
        tDomains,
        tRules,
        tIndexes,
        tConstraints,
        tTriggers,
        TableCount
    };
    static int TableOfList(int ListID);
    static int TableOfKind(TCRVObjectKind Kind);
    template <class Test> void WithTarget(const QString& TargetID, Test&& Run);

    std::array<TCRVStringMappingList, TableCount> m_Captions;
    std::array<TCRVStringMappingList, TableCount> m_Widths;
    std::array<QStringList, ListCount> m_Defaults;
    std::array<QStringList, ListCount> m_Selected;
};
