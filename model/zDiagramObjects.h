#pragma once

#include "model/zDatabaseObject.h"

#include <QString>
#include <QStringList>

#include <atomic>

// The model objects that exist for the diagrams: free text areas, stamps (title blocks), group
// boxes, subcategories and the connections that join two top-level objects by their IDs. None of
// them becomes a database object in a script.

class TCRVTextArea : public TCRVDatabaseObject
{
public:
    explicit TCRVTextArea(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    QString Text;

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Value) override;
    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& XML) override;
};

class TCRVStamp : public TCRVDatabaseObject
{
public:
    explicit TCRVStamp(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    QString ProjectName;
    QString Created;
    QString Modified;
    QString Author;
    QString CopyRight;
    QString DBMSName;
    // The items the stamp shows, in display order.
    QStringList Properties;

    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& XML) override;
};

class TCRVGroupbox : public TCRVDatabaseObject
{
public:
    explicit TCRVGroupbox(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    QString ObjectCaption;

    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& XML) override;
};

// Lives only while connections reach it at both ends: the cascading delete removes it when the
// last parent or child connection goes.
class TCRVSubCategory : public TCRVDatabaseObject
{
public:
    explicit TCRVSubCategory(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;
};

// An end of a connection: reads and is set as the ID of the object there. Every change is
// counted, and the recent ones of each thread are logged, so a look-up of connections by their
// ends that is kept between calls knows when and which ends moved.
class TCRVConnectionEnd
{
public:
    constexpr explicit TCRVConnectionEnd(qint32 ID = -1) noexcept : m_ID(ID) {}
    TCRVConnectionEnd(const TCRVConnectionEnd&) = default;
    TCRVConnectionEnd& operator=(qint32 ID)
    {
        if (ID != m_ID) {
            m_ID = ID;
            LogMove(s_Changes.fetch_add(1, std::memory_order_relaxed) + 1);
        }
        return *this;
    }
    TCRVConnectionEnd& operator=(const TCRVConnectionEnd& Other) { return *this = Other.m_ID; }
    constexpr operator qint32() const noexcept { return m_ID; }
    // Changes of any connection's ends so far.
    static quint64 Changes() noexcept { return s_Changes.load(std::memory_order_relaxed); }
    // Appends the ends moved since Changes() was Mark, oldest first, when every one of those
    // moves was made on this thread and is still in its log; false otherwise.
    static bool MovedSince(quint64 Mark, QList<const TCRVConnectionEnd*>& Ends);

private:
    void LogMove(quint64 Change) const;

    qint32 m_ID;
    static inline std::atomic<quint64> s_Changes{0};
};

// Joins two top-level objects of the list that holds it; -1 means no object.
class TCRVConnection : public TCRVDatabaseObject
{
public:
    explicit TCRVConnection(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;

    TCRVConnectionEnd ParentObjectID;
    TCRVConnectionEnd ChildObjectID;

    void SetParentObjectID(qint32 Value) { ParentObjectID = Value; }
    void SetChildObjectID(qint32 Value) { ChildObjectID = Value; }

    // The object of that ID among the items of the list at the end of the owner chain; nil when
    // there is no such list or no such object.
    virtual TCRVNamedObject* GetParentObject() const;
    virtual TCRVNamedObject* GetChildObject() const;

    void Assign(const TCRVNamedObject& Source, bool CopyControls) override;
    void AppendXMLContent(QString& XML) const override;
    bool ReadXML(const QString& XML) override;
    bool GetConnectionEnds(qint32& AParentObjectID, qint32& AChildObjectID) const override;

protected:
    TCRVNamedObject* FindEnd(qint32 ID) const;
};

class TCRVSubCategoryConnection : public TCRVConnection
{
public:
    explicit TCRVSubCategoryConnection(TCRVObject* AOwner);
    const TCRVNamedObjectClass& ClassType() const override;
};
