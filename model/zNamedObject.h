#pragma once

#include "model/zModelConsts.h"

#include "foundation/zRareValue.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSmallFunction.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>

class TDGObject; // a diagram control or connector (diagram subsystem)
struct TXMLChild;
struct TXMLNode;
class TCRVNamedObject;
class TCRVNamedObjectsList;
class TCRVDataDictionary;

// The root of everything that can own model items: named objects and their lists. An owner
// chain is walked with dynamic_cast, or, on the paths run for every object of a model, with
// the answers below, which give what those casts give at a fraction of their cost.
class TCRVObject
{
public:
    virtual ~TCRVObject() = default;
    virtual TCRVNamedObject* AsNamedObject() { return nullptr; }
    virtual TCRVNamedObjectsList* AsNamedObjectsList() { return nullptr; }
    virtual TCRVDataDictionary* AsDataDictionary() { return nullptr; }
};

// Kept small: every model object carries two, most of them empty.
using TCRVNotifyEvent = TSmallFunction<void(TCRVObject* Sender)>;
// The one handler through which checks, repairs and loads report problems.
using TCRVMessageEvent =
    std::function<void(TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject* Item, const QString& Text)>;

// Answers of GetPropertySupport.
enum : quint8
{
    psApplies = 0,       // the property applies
    psNotApplicable = 1, // the target knows it, but not for the object in its current state (read-only)
    psNotSupported = 2   // the target does not support it (hidden)
};

// A class of the model family, as the virtual constructor and class references of the model
// use it: how to create one and how to recognise one (or a descendant).
struct TCRVNamedObjectClass
{
    std::unique_ptr<TCRVNamedObject> (*Create)(TCRVObject* Owner); // nullptr for abstract classes
    bool (*IsInstance)(const TCRVNamedObject* Object);
};

template <class T> const TCRVNamedObjectClass& ClassOf();

// A new object of Class; throws ECRVError for a class that is never created by itself.
std::unique_ptr<TCRVNamedObject> CreateObjectOfClass(const TCRVNamedObjectClass& Class, TCRVObject* Owner);
// A new object of the class registered for Kind (ObjectKindClasses); throws ECRVError when none is.
std::unique_ptr<TCRVNamedObject> CreateObjectOfKind(TCRVObjectKind Kind, TCRVObject* Owner);

// The elements at the top level of an object's XML text. Elements inside nested blocks (an
// entity's attributes, a relationship's key pairs, the extra properties) are not the object's
// own and are never found here. The text is scanned once; an element ends at the closing tag
// that balances it, so a nested element of the same tag does not cut it short.
class TCRVOwnXMLElements
{
public:
    explicit TCRVOwnXMLElements(const QString& XML);
    bool Contains(const QString& Tag) const;
    // The still escaped content of the first own element of Tag, without the line breaks at its
    // ends; Default when there is none, empty when it is not closed.
    QString Raw(const QString& Tag, const QString& Default) const;
    // Raw as a view into the text (or Default), for a reader that only parses it: valid while
    // this lives.
    QStringView RawView(const QString& Tag, QStringView Default) const;
    // Raw, decoded.
    QString Value(const QString& Tag, const QString& Default) const;
    // The raw contents of every own element of Tag, in document order.
    QStringList All(const QString& Tag) const;
    // Lets go of the texts this thread keeps known from what it read last; cheap enough to call
    // after every object.
    static void ForgetKnownTexts();

private:
    struct TElements; // the children in document order and their index by folded tag
    static std::shared_ptr<const TElements> Scan(const QString& XML, bool* Whole = nullptr);
    // The elements of XML, the content of element Node of a scanned text's Tree.
    static std::shared_ptr<const TElements> Cut(const QString& XML,
                                                const std::shared_ptr<const QList<TXMLNode>>& Tree,
                                                qint32 Node, qsizetype Delta);
    // The elements of Tree from First up to Last, at the top level of XML, which stands at
    // Delta in the text of Tree.
    static std::shared_ptr<const TElements> FromTree(const QString& XML,
                                                     const std::shared_ptr<const QList<TXMLNode>>& Tree,
                                                     qint32 First, qint32 Last, qsizetype Delta);
    // The index of the first own element of Tag; -1 when there is none.
    qsizetype Find(QStringView Tag) const;
    QString Content(qsizetype Index) const;

    QString m_XML;
    // Shared with the texts read last: every class level of an object reads the same text.
    std::shared_ptr<const TElements> m_Elements;

    friend class TCRVTextsScannedAhead;
};

// Object texts scanned on worker threads before they are read, so that their readers find their
// elements known. A text whose scan reports a problem is left to its reader, which scans it again
// and reports the problem in its place.
class TCRVTextsScannedAhead
{
public:
    explicit TCRVTextsScannedAhead(QStringList Texts);
    ~TCRVTextsScannedAhead();
    TCRVTextsScannedAhead(const TCRVTextsScannedAhead&) = delete;
    TCRVTextsScannedAhead& operator=(const TCRVTextsScannedAhead&) = delete;

    const QStringList& Texts() const { return m_Texts; }
    // Makes the elements of Texts()[Index] known to the readers of this thread; waits for the
    // scans the first time.
    void Know(qsizetype Index);
    // Whether the scan of Texts()[Index] was whole and reported nothing; after Know.
    bool Balanced(qsizetype Index) const;
    // Know and Balanced for one text scanned on this thread, for a reader that reads it here.
    static bool KnowHere(const QString& Text);

private:
    struct TScans;
    // The elements of Text, nil when its scan reported a problem; Balanced as Balanced answers.
    static std::shared_ptr<const TCRVOwnXMLElements::TElements> ScanAhead(const QString& Text,
                                                                          bool& Balanced);
    QStringList m_Texts;
    std::unique_ptr<TScans> m_Scans; // goes first: the scans read the texts
};

// The UsesNameTemplate switch of a named object: it reads and is set as a bool. A change on an
// item of an owning list is counted among the name writes, which the lists' name indexes watch.
class TCRVNameTemplateSwitch
{
public:
    TCRVNameTemplateSwitch() = default;
    TCRVNameTemplateSwitch(const TCRVNameTemplateSwitch& Other) : m_On(Other.m_On) {}
    TCRVNameTemplateSwitch& operator=(const TCRVNameTemplateSwitch& Other) { return *this = bool(Other); }
    TCRVNameTemplateSwitch& operator=(bool On);
    operator bool() const { return m_On; }

private:
    friend class TCRVNamedObject;
    friend class TCRVNamedObjectsList;
    bool m_On = false;
    bool m_Listed = false; // the object is an item of an owning list
};

// The root class of every item of a model and of other named items of the program.
class TCRVNamedObject : public TCRVObject
{
public:
    explicit TCRVNamedObject(TCRVObject* Owner);
    ~TCRVNamedObject() override;
    TCRVNamedObject(const TCRVNamedObject&) = delete;
    TCRVNamedObject& operator=(const TCRVNamedObject&) = delete;

    // The class of this object; every class of the family overrides it with ClassOf<itself>().
    virtual const TCRVNamedObjectClass& ClassType() const;
    TCRVNamedObject* AsNamedObject() final { return this; }

    // Ordered by size, so that the members leave no gaps; the seldom set ones take a word each.
    TCRVObject* Owner = nullptr;
    TCRVSettingsList ExtraProperties; // names start with "ep_"
    TRareValue<QStringList> Labels;
    TRareValue<QString> ToDo;
    TRareValue<QList<TDGObject*>> Controls; // not owned; kept by the diagram subsystem
    TCRVNotifyEvent OnNameChange;
    TCRVNotifyEvent OnChange;

    // The stored name, name template and identifier.
    const QString& Name() const { return m_Name; }
    const QString& NameTemplate() const { return m_NameTemplate.Get(); }
    qint32 ID() const { return m_ID; }

    virtual QString GetNameFromTemplate() const;
    // True while GetName is the stored name; a class whose GetName answers from anything else
    // (the target, another object) overrides this with false.
    virtual bool NameIsStored() const { return !UsesNameTemplate; }
    // True while GetName is the stored name template expanded and nothing else; a class whose
    // expansion the target may switch off or replace overrides it.
    virtual bool NameIsTemplateExpansion() const { return false; }
    // A text that differs from the name (exactly) is stored trimmed, then both events fire.
    virtual void SetName(const QString& Text);
    virtual QString GetName() const;
    virtual void SetID(qint32 Value);
    // With no handler, an error throws ECRVError with Text; other kinds are dropped.
    virtual void ReportMessage(TCRVMessageKind Kind, const QString& Text, const TCRVMessageEvent& Handler);
    virtual QString GetPropertyValue(const QString& PropertyName) const;
    // Throws ECRVError for a non-integer "PosNR" or "ID".
    virtual void SetPropertyValue(const QString& PropertyName, const QString& Text);
    virtual quint8 GetPropertySupport(const QString& PropertyName) const;
    virtual void ValidateName(const QString& PropertyName, const QString& Text);
    virtual QString GetQualifiedName() const;
    virtual void FillDescription(QStringList& Lines) const;
    // Copies the fields (not UsesNameTemplate, Owner or the events); fires nothing.
    virtual void Assign(const TCRVNamedObject& Source, bool CopyControls);
    virtual bool CheckObject(bool Flag, const TCRVMessageEvent& Handler);
    virtual void DoChange();
    virtual void DoNameChange();
    virtual void LoadFromXML(const QString& Text);
    virtual bool CanDelete() const;
    // The object's XML in a block of the tag its class writes it with (Tag by default).
    QString WriteXMLElement(const QString& Tag) const;
    // WriteXMLElement appended to XML.
    void AppendXMLElementTo(QString& XML, const QString& Tag) const;
    virtual QString XMLElementTag(const QString& Tag) const;
    // The object's own elements; each class appends its own after those of its base.
    QString WriteXML() const;
    virtual void AppendXMLContent(QString& XML) const;
    // Reads the object's own elements only; throws ECRVError for a non-integer POSNR.
    virtual bool ReadXML(const QString& Text);

    // Connections join two objects by their identifiers; they answer true with their two ends.
    // The cascading delete of the lists asks every object.
    virtual bool GetConnectionEnds(qint32& ParentObjectID, qint32& ChildObjectID) const;

    void SetNameTemplate(const QString& Text);

protected:
    QString m_Name;
    // Empty in most objects, so a word.
    TRareValue<QString> m_NameTemplate;

public:
    qint32 PosNr = 0;
    qint32 LoadedID = 0;
    qint32 AOID = -1;

protected:
    qint32 m_ID = 0;

public:
    TCRVNameTemplateSwitch UsesNameTemplate;
    bool Deleting = false;
    bool OnMainDiagram = true;
    bool Marked = false;
    bool Selected = false;
    bool NeedsParentConnection = false;
    bool NeedsChildConnection = false;

private:
    template <class TField> void StoreNameText(TField& Field, const QString& Text);
    // Counts a change of the stored name or template of an item of an owning list.
    void NoteNameWrite() const;
};

template <class T> const TCRVNamedObjectClass& ClassOf()
{
    static_assert(std::is_base_of_v<TCRVNamedObject, T>);
    static const TCRVNamedObjectClass c = {
        [](TCRVObject* Owner) -> std::unique_ptr<TCRVNamedObject> {
            if constexpr (std::is_abstract_v<T>)
                return nullptr;
            else
                return std::make_unique<T>(Owner);
        },
        [](const TCRVNamedObject* Object) { return dynamic_cast<const T*>(Object) != nullptr; }};
    return c;
}

// Case-insensitive (ASCII letters folded) comparison of the names of A and B.
int CompareObjectsByName(const TCRVNamedObject* A, const TCRVNamedObject* B);
bool ContainsAnyChar(const QString& Text, const QString& Chars);
// A name between double quotes: the model's form of a name the naming case leaves as written.
bool IsNameInDoubleQuotes(const QString& Name);
// Name in the naming case Mode; a name kept in double quotes keeps its letters.
QString NameInNamingCase(int Mode, const QString& Name);
// Name in double quotes when the naming case Mode would change its letters, so that it keeps
// them; otherwise Name.
QString NameOutsideNamingCase(int Mode, const QString& Name);
// Name as the database system tells names apart under the naming case Mode: one between double
// quotes as written, any other in the naming case; where the system keeps names as written
// (mixed case), without regard to ASCII letter case, quoted or not.
QString NameAsCompared(int Mode, const QString& Name);

// The list in which model items live. A list made with OwnsObjects (the usual kind) owns its
// items and frees them when they are deleted, cleared or when it is destroyed; a list made
// without it only refers to items that something else owns (derived lists, collections).
class TCRVNamedObjectsList : public TCRVObject
{
public:
    explicit TCRVNamedObjectsList(bool OwnsObjects = true);
    ~TCRVNamedObjectsList() override;
    TCRVNamedObjectsList(const TCRVNamedObjectsList&) = delete;
    TCRVNamedObjectsList& operator=(const TCRVNamedObjectsList&) = delete;
    TCRVNamedObjectsList* AsNamedObjectsList() final { return this; }

    qint32 LastID = 1;
    std::function<void(TCRVNamedObject* Item)> OnObjectRemoved;

    bool OwnsObjects() const { return m_OwnsObjects; }
    int Count() const { return int(m_Items.size()); }
    TCRVNamedObject* GetItem(int Index) const { return m_Items.at(Index); }
    const QList<TCRVNamedObject*>& Items() const { return m_Items; }
    // Changes with every insertion, removal and reordering, so indexes over the items can tell
    // that they are out of date.
    quint64 Revision() const { return m_Revision; }
    // Unique to this list among all lists the program ever made.
    quint64 Serial() const { return m_Serial; }
    int IndexOf(const TCRVNamedObject* Item) const;

    // Owning lists take items by unique_ptr, reference lists by pointer.
    template <class T> T* Add(std::unique_ptr<T> Item)
    {
        T* raw = Item.get();
        Insert(Count(), std::unique_ptr<TCRVNamedObject>(std::move(Item)));
        return raw;
    }
    void Insert(int Index, std::unique_ptr<TCRVNamedObject> Item);
    void AddReference(TCRVNamedObject* Item);
    // Removes the entry of Item; the caller gets what the list owned (nothing from a reference list).
    std::unique_ptr<TCRVNamedObject> Extract(TCRVNamedObject* Item);
    // Puts Item in the place of the entry at Index; the caller gets the item that stood there.
    std::unique_ptr<TCRVNamedObject> Replace(int Index, std::unique_ptr<TCRVNamedObject> Item);
    // Removes the entry at Index, freeing an owned item.
    void Delete(int Index);
    void Exchange(int A, int B);
    void Move(int From, int To);
    // From the last entry to the first: removes it and frees what the list owns.
    void ClearAndFree();
    void Clear() { ClearAndFree(); }

    TCRVNamedObject* FindByName(const QString& Text) const;
    int IndexOfName(const QString& Text) const;
    bool NameExists(const QString& Text) const;
    TCRVNamedObject* FindByClassAndName(const TCRVNamedObjectClass& Class, const QString& Text) const;
    TCRVNamedObject* FindByID(qint32 Value) const;
    bool ContainsID(qint32 Value) const;
    TCRVNamedObject* FindByLoadedID(qint32 Value) const;
    void ClearLoadedIDs();
    qint32 NewID();
    void RecalcLastID();
    void CheckLastID();
    virtual bool IsNameUnique(const QString& Text, const TCRVNamedObject* Ignore) const;
    bool IsIDUnique(qint32 Value, const TCRVNamedObject* Ignore) const;
    QString MakeUniqueName(const QString& Base, bool AlwaysNumber, const TCRVNamedObject* Ignore) const;
    QString MakeUniqueNameMaxLength(const QString& Base, int MaxLength, const TCRVNamedObject* Ignore,
                                    bool AlwaysNumber) const;
    void AddNamesTo(QStringList& Strings) const;
    void CollectOfClass(const TCRVNamedObjectClass& Class, QList<TCRVNamedObject*>& Target) const;
    int CountOfClass(const TCRVNamedObjectClass& Class) const;
    TCRVNamedObject* FindFirstOfClass(const TCRVNamedObjectClass& Class) const;
    TCRVNamedObject* FindNextOfClass(int Start, const TCRVNamedObjectClass& Class) const;
    void SetAllMarked(bool Value);
    void SelectAll();
    void DeselectAll();
    void CollectSelected(QList<TCRVNamedObject*>& Target) const;
    int SelectedCount() const;
    void SortByName();
    void SortByNameSelection();
    void SortByID();
    void SortByPosNr();
    QString WriteClassXML(const TCRVNamedObjectClass& Class, const QString& Tag) const;
    // WriteClassXML appended to XML.
    void AppendClassXML(QString& XML, const TCRVNamedObjectClass& Class, const QString& Tag) const;
    virtual void ChangeNameCase(int Mode);
    // Deletes Item with the connections that end at it, the objects made for it and the objects
    // left without their connections; every removal fires ObjectRemoved before the item is freed.
    virtual void DeleteObject(TCRVNamedObject* Item);
    // DeleteObject of the last item until the list is empty; the items that nothing can take
    // with them are found without a pass over the list each.
    void DeleteAllFromLast();
    // False when the identifier is unknown.
    bool DeleteByID(qint32 Value);
    virtual void ObjectRemoved(TCRVNamedObject* Item);

private:
    struct TNameIndex;
    // The index of the items' names, brought up to date with the items.
    TNameIndex& CurrentNames() const;

    QList<TCRVNamedObject*> m_Items;
    bool m_OwnsObjects;
    quint64 m_Revision = 0;
    const quint64 m_Serial;
    // Made by the first search for a free name.
    mutable std::unique_ptr<TNameIndex> m_Names;
};

// What a dynamic_cast to the list class gives, at the cost of one virtual call.
inline TCRVNamedObjectsList* AsModelList(TCRVObject* Object)
{
    return Object ? Object->AsNamedObjectsList() : nullptr;
}
inline const TCRVNamedObjectsList* AsModelList(const TCRVObject* Object)
{
    return AsModelList(const_cast<TCRVObject*>(Object));
}
