#pragma once

#include "model/zDatabaseObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCRVAttribute;
class TCRVEntity;
class TCRVIndex;

// One column of an index: an attribute of the index's entity, or a free expression.
class TCRVIndexColumn : public TCRVDatabaseObject
{
public:
    explicit TCRVIndexColumn(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    // -1 for an expression column.
    qint32 AttributeID = -1;
    QString ColumnSortOption;
    QString ColumnExpression;
    bool IsExpression = false;

    TCRVIndex* GetIndex() const;
    TCRVAttribute* GetAttribute() const;
    // The expression, or the attribute's name (empty when the attribute is gone).
    QString GetName() const override;
    bool NameIsStored() const override { return false; }
    QString GetDDLQualifiedName() const override;
    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    void AppendXMLContent(QString& XML) const override;
    // Always the IDXCOL element, whatever tag is asked for.
    QString XMLElementTag(const QString& Tag) const override;
    bool ReadXML(const QString& Text) override;
};

enum : quint8
{
    ikOther = 0,
    ikPrimaryKey = 1,
    ikForeignKey = 2,
    ikAlternateKey = 3,
};

// An index of an entity, named by its name template.
class TCRVIndex final : public TCRVDatabaseObject
{
public:
    explicit TCRVIndex(TCRVObject* AOwner);
    ~TCRVIndex() override;
    const TCRVNamedObjectClass& ClassType() const override;

    std::vector<std::unique_ptr<TCRVIndexColumn>> Columns;
    // Which key the key routines made the index for; not saved.
    quint8 KeyKind = ikOther;
    QString IndexType;
    QString IndexSortOption;
    QString CaseProp;
    QString Compression;
    QString Clustering;
    QString IndexOptions;
    // The relationship a foreign-key or alternate-key index was made for; 0 none.
    qint32 RelationshipID = 0;
    // Carried in files unchanged.
    quint8 AutoIndexType = 0;

    TCRVEntity* GetEntity() const;
    int ColumnCount() const { return int(Columns.size()); }
    TCRVIndexColumn* GetColumn(int Index) const { return Columns[size_t(Index)].get(); }

    QString GetNameFromTemplate() const override;
    QString GetQualifiedName() const override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler) override;
    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
    void ValidateName(const QString& PropertyName, const QString& Text) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& Text) override;

    // Attribute nil: an expression column.
    TCRVIndexColumn* AddColumn(const TCRVAttribute* Attribute, const QString& Expression);
    void DeleteColumn(TCRVIndexColumn* Column);
    // Deletes the last column on the attribute.
    void RemoveAttributeColumn(const TCRVAttribute* Attribute);
    int IndexOfAttributeID(qint32 ID) const;
    bool HasExpressionColumn() const;
    void GetColumnAttributes(QList<TCRVAttribute*>& List) const;
    // One item per column: the attribute ID, empty for an expression column.
    void GetColumnAttributeIDs(QStringList& IDs) const;
    bool MatchesPrimaryKey() const;
    QString GetColumnsText(const QString& BeginDelimiter, const QString& EndDelimiter) const;
    QString GetCreateIndexScript();
    // Every IDXCOL element of the block's content becomes a column; unreadable ones are skipped.
    void ReadColumnsXML(const QString& XML);
};
