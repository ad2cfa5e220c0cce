/*
 * Implements the objects drawn on diagrams, mainly how they are copied and how they are stored as
 * XML. Each override lets the base class do its part first and then handles the fields of its own
 * class. Connections hold their two ends as IDs and look the objects up in the owning model's list
 * on request. Assigning a different ID to an end draws a number from a counter shared by all
 * threads and logs the move on the current thread; MovedSince compares the two to tell whether a
 * kept look-up can be updated or has to be rebuilt.
 */
#include "model/zDiagramObjects.h"

#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zERDUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString ReadText(const QString& XML, const QString& Tag)
{
    return TCRVOwnXMLElements(XML).Value(Tag, QString());
}

// Initialising this constant performs the registration; its value has no other use. A new class
// with an object kind of its own needs a line here. TCRVConnection has none because its
// constructor sets no kind; only its subclass does.
const bool g_Registered = [] {
    RegisterObjectKindClass(okTextArea, ClassOf<TCRVTextArea>());
    RegisterObjectKindClass(okStamp, ClassOf<TCRVStamp>());
    RegisterObjectKindClass(okGroupbox, ClassOf<TCRVGroupbox>());
    RegisterObjectKindClass(okSubCategory, ClassOf<TCRVSubCategory>());
    RegisterObjectKindClass(okSubCategoryConnection, ClassOf<TCRVSubCategoryConnection>());
    return true;
}();

} // namespace

// ---- Text area

TCRVTextArea::TCRVTextArea(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    ObjectKind = okTextArea;
    OnMainDiagram = false;
}

const TCRVNamedObjectClass& TCRVTextArea::ClassType() const
{
    return ClassOf<TCRVTextArea>();
}

QString TCRVTextArea::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    // The base is asked first, and its answer for this name is then replaced, so the field wins
    // whatever the base returned.
    if (SameText(PropertyName, u"Text"_s))
        result = Text;
    return result;
}

void TCRVTextArea::SetPropertyValue(const QString& PropertyName, const QString& Value)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Value);
    if (SameText(PropertyName, u"Text"_s))
        Text = Value;
}

void TCRVTextArea::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVDatabaseObject::Assign(Source, CopyControls);
    // A source of another class is accepted: it passes on what the base copies, and Text keeps its
    // value.
    if (auto* s = dynamic_cast<const TCRVTextArea*>(&Source))
        Text = s->Text;
}

void TCRVTextArea::AppendXMLContent(QString& XML) const
{
    TCRVDatabaseObject::AppendXMLContent(XML);
    AppendXMLElement(XML, u"TEXT"_s, Text);
}

bool TCRVTextArea::ReadXML(const QString& XML)
{
    const bool result = TCRVDatabaseObject::ReadXML(XML);
    // Read even when the base reports failure, so the field does not keep its text from before the
    // read.
    Text = ReadText(XML, u"TEXT"_s);
    return result;
}

// ---- Stamp

TCRVStamp::TCRVStamp(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    ObjectKind = okStamp;
    OnMainDiagram = false;
}

const TCRVNamedObjectClass& TCRVStamp::ClassType() const
{
    return ClassOf<TCRVStamp>();
}

void TCRVStamp::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVDatabaseObject::Assign(Source, CopyControls);
    if (auto* s = dynamic_cast<const TCRVStamp*>(&Source)) {
        ProjectName = s->ProjectName;
        Created = s->Created;
        Modified = s->Modified;
        Author = s->Author;
        CopyRight = s->CopyRight;
        DBMSName = s->DBMSName;
        Properties = s->Properties;
    }
}

void TCRVStamp::AppendXMLContent(QString& XML) const
{
    TCRVDatabaseObject::AppendXMLContent(XML);
    // The items share one element with ";" between them, so "A" and "B" are stored as "A;B". An
    // item must therefore not contain ";" itself, or it comes back as two.
    AppendXMLElement(XML, u"PROPERTIES"_s, JoinStrings(Properties, u";"_s));
    AppendXMLElement(XML, u"PROJECTNAME"_s, ProjectName);
    AppendXMLElement(XML, u"CREATED"_s, Created);
    AppendXMLElement(XML, u"MODIFIED"_s, Modified);
    AppendXMLElement(XML, u"AUTHOR"_s, Author);
    AppendXMLElement(XML, u"COPYRIGHT"_s, CopyRight);
    AppendXMLElement(XML, u"DBMSNAME"_s, DBMSName);
}

bool TCRVStamp::ReadXML(const QString& XML)
{
    const bool result = TCRVDatabaseObject::ReadXML(XML);
    const TCRVOwnXMLElements own(XML);
    // Emptied first, so items held before the read cannot remain beside the new ones.
    Properties.clear();
    SplitStringToList(Properties, own.Value(u"PROPERTIES"_s, QString()), u";"_s);
    ProjectName = own.Value(u"PROJECTNAME"_s, QString());
    Created = own.Value(u"CREATED"_s, QString());
    Modified = own.Value(u"MODIFIED"_s, QString());
    Author = own.Value(u"AUTHOR"_s, QString());
    CopyRight = own.Value(u"COPYRIGHT"_s, QString());
    DBMSName = own.Value(u"DBMSNAME"_s, QString());
    return result;
}

// ---- Group box

TCRVGroupbox::TCRVGroupbox(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    ObjectKind = okGroupbox;
    OnMainDiagram = false;
}

const TCRVNamedObjectClass& TCRVGroupbox::ClassType() const
{
    return ClassOf<TCRVGroupbox>();
}

void TCRVGroupbox::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVDatabaseObject::Assign(Source, CopyControls);
    if (auto* s = dynamic_cast<const TCRVGroupbox*>(&Source))
        ObjectCaption = s->ObjectCaption;
}

void TCRVGroupbox::AppendXMLContent(QString& XML) const
{
    TCRVDatabaseObject::AppendXMLContent(XML);
    AppendXMLElement(XML, u"OBJECTCAPTION"_s, ObjectCaption);
}

bool TCRVGroupbox::ReadXML(const QString& XML)
{
    const bool result = TCRVDatabaseObject::ReadXML(XML);
    ObjectCaption = ReadText(XML, u"OBJECTCAPTION"_s);
    return result;
}

// ---- Subcategory

TCRVSubCategory::TCRVSubCategory(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    ObjectKind = okSubCategory;
    NeedsParentConnection = true;
    NeedsChildConnection = true;
}

const TCRVNamedObjectClass& TCRVSubCategory::ClassType() const
{
    return ClassOf<TCRVSubCategory>();
}

// ---- Connection end

namespace {

// The recent end moves of this thread with their change numbers, ascending; started afresh
// when full.
thread_local std::vector<std::pair<quint64, const TCRVConnectionEnd*>> t_EndMoves;
// 65536 moves; at 16 bytes an entry on a 64-bit platform this is about 1 MB for each thread that
// moves ends.
constexpr size_t MaxLoggedEndMoves = 1 << 16;

} // namespace

// Called by the end's assignment right after it has drawn its number, on the same thread; this is
// what keeps each thread's log ascending and fit for a binary search.
void TCRVConnectionEnd::LogMove(quint64 Change) const
{
    auto& moves = t_EndMoves;
    // Forgetting the whole log costs only speed: MovedSince then returns false for marks from
    // before the clearing, and its caller has to start over.
    if (moves.size() >= MaxLoggedEndMoves)
        moves.clear();
    // The log keeps a bare address and is not told when an end is destroyed, so a reader should
    // match the entries against ends it knows to exist before using them.
    moves.emplace_back(Change, this);
}

// With Mark 10 and a count of 13, the moves 11, 12 and 13 must all be in this thread's log. If
// another thread made move 12, the log holds 11 and 13 only: the run starts at 11 but has two
// entries instead of three, so the answer is false. Ends is left untouched in that case.
bool TCRVConnectionEnd::MovedSince(quint64 Mark, QList<const TCRVConnectionEnd*>& Ends)
{
    const quint64 now = Changes();
    // Nothing moved: true with nothing appended, which callers must tell apart from false.
    if (now == Mark)
        return true;
    const auto& moves = t_EndMoves;
    const auto first = std::lower_bound(moves.begin(), moves.end(), Mark + 1,
                                        [](const auto& Move, quint64 Change) { return Move.first < Change; });
    // The numbers ascend without repeats, so a run that starts at the next one and is as long
    // as the count of changes holds them all.
    if (first == moves.end() || first->first != Mark + 1 || quint64(moves.end() - first) != now - Mark)
        return false;
    // An end that moved more than once is appended once for each move, and entries already in Ends
    // stay.
    for (auto it = first; it != moves.end(); ++it)
        Ends.append(it->second);
    return true;
}

// ---- Connection

TCRVConnection::TCRVConnection(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner) {}

const TCRVNamedObjectClass& TCRVConnection::ClassType() const
{
    return ClassOf<TCRVConnection>();
}

TCRVNamedObject* TCRVConnection::FindEnd(qint32 ID) const
{
    // No end: no lookup, which would miss and then search the whole list.
    if (ID == -1)
        return nullptr;
    const TCRVNamedObjectsList* list = GetOwningModelList(Owner);
    return list ? list->FindByID(ID) : nullptr;
}

TCRVNamedObject* TCRVConnection::GetParentObject() const
{
    return FindEnd(ParentObjectID);
}

TCRVNamedObject* TCRVConnection::GetChildObject() const
{
    return FindEnd(ChildObjectID);
}

void TCRVConnection::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVDatabaseObject::Assign(Source, CopyControls);
    if (auto* s = dynamic_cast<const TCRVConnection*>(&Source)) {
        // These copies go through the end's assignment operator, so an ID that differs is counted
        // and logged as a move, while an equal one leaves the counter alone.
        ParentObjectID = s->ParentObjectID;
        ChildObjectID = s->ChildObjectID;
    }
}

// The ends are fetched through the virtual getters, so a subclass that overrides them also decides
// which IDs are written.
void TCRVConnection::AppendXMLContent(QString& t) const
{
    // An end that is not in the list keeps its stored ID, so the file stays readable.
    const TCRVNamedObject* parent = GetParentObject();
    const TCRVNamedObject* child = GetChildObject();
    TCRVDatabaseObject::AppendXMLContent(t);
    AppendXMLElement(t, u"PARENTOBJECTID"_s, parent ? parent->ID() : ParentObjectID);
    AppendXMLElement(t, u"CHILDOBJECTID"_s, child ? child->ID() : ChildObjectID);
}

bool TCRVConnection::ReadXML(const QString& XML)
{
    const bool result = TCRVDatabaseObject::ReadXML(XML);
    const TCRVOwnXMLElements own(XML);
    SetParentObjectID(StrToIntStrict(own.RawView(u"PARENTOBJECTID"_s, u"1"_s)));
    SetChildObjectID(StrToIntStrict(own.RawView(u"CHILDOBJECTID"_s, u"1"_s)));
    return result;
}

// Hands out the stored IDs without a look-up, so -1 or an ID that matches no object comes out as
// it stands.
bool TCRVConnection::GetConnectionEnds(qint32& AParentObjectID, qint32& AChildObjectID) const
{
    AParentObjectID = ParentObjectID;
    AChildObjectID = ChildObjectID;
    return true;
}

TCRVSubCategoryConnection::TCRVSubCategoryConnection(TCRVObject* AOwner) : TCRVConnection(AOwner)
{
    ObjectKind = okSubCategoryConnection;
}

const TCRVNamedObjectClass& TCRVSubCategoryConnection::ClassType() const
{
    return ClassOf<TCRVSubCategoryConnection>();
}
