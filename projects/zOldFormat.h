#pragma once

// Reader of the oldest, line-oriented project format: sections opened by marker lines such as
// "***ENTITY***" with one value a line at fixed offsets after them. It writes the model as a
// VERSION element in the layout of the first XML format, which the file conversion then brings
// to the current one. Only the lines before the first "***ENDOFVERSION***" are read.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TSLDatatypes;

class TCRVOldFormat
{
public:
    explicit TCRVOldFormat(const QString& FileName);
    ~TCRVOldFormat();

    struct TObjectLine
    {
        qint32 ID = 0;
        QString Name;
        QString Element;
        QString Control;
        QString Kind; // "DOMAIN", "ENTITY", "TEXTAREA", "RELATIONSHIP"
        qint32 ParentID = -1;
        qint32 ChildID = -1;
        // One of the two relationships that resolve a many-to-many relationship.
        bool ManyToMany = false;
    };
    struct TChildLine
    {
        qint32 ID = 0;
        QString Name;
        qint32 EntityID = -1;
        QString Element;
        // A key attribute: the domain and the DT element of a foreign key that refers to it.
        qint32 DomainID = -1;
        QString KeyCopy;
    };
    struct TKeyPairLine
    {
        QString Relationship;
        QString ParentAttribute;
        QString ChildAttribute;
    };

    std::unique_ptr<TSLDatatypes> DataTypes;
    qint32 LastID = 0;
    qint32 RelationshipCounter = 0;
    QList<TObjectLine> Objects;
    QList<TChildLine> Indexes;
    QList<TChildLine> Attributes;
    QList<TKeyPairLine> KeyPairs;
    QStringList Lines;
    QString TargetDBMS;
    // Versions after the first that the file holds; they are not read.
    int LaterVersions = 0;
    // The file ends before the end of its first version: what it holds up to there was read.
    bool CutShort = false;
    // Asks whether the first entity of a 1:1 relationship is its parent; unset, the answer is Yes.
    std::function<bool(const QString& Question)> OnQuestion;

    // Reads the file and returns the VERSION element of its model. Set TargetDBMS first.
    void Convert(QString& XML);

    qint32 NextID();
    QString NextRelationshipName();
    qint32 FindEntityID(const QString& Name) const;
    qint32 FindObjectID(const QString& Name) const;
    qint32 FindAttributeID(qint32 EntityID, const QString& Name) const;
    QString FindRelationshipName(const QString& Entity1, const QString& Entity2) const;
    // The target's list name for an old type name, and the note of the mapping.
    void MapDataType(const QString& TypeName, bool ForeignKey, QString& ListName, QString& Note) const;

private:
    QString Line(int Index) const;
    int ReadDomain(int Marker);
    int ReadEntity(int Marker);
    int ReadAttribute(int Marker);
    int ReadIndex(int Marker);
    int ReadTextArea(int Marker);
    int ReadRelation(int Marker);
    int ReadManyToMany(int Marker, const QString& Name, const QString& Description, const QString& C1,
                       const QString& C2, const QString& E1, const QString& E2);
    // The link entity of each many-to-many relationship takes the keys of both its parents.
    void AddLinkKeys();

    QList<QPair<QString, QString>> m_DomainItems;
};
