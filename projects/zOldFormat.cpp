/*
 * Turns a project in the oldest, line-based text format into a single VERSION element of XML. The
 * constructor loads the file's lines, and Convert then walks them by section marker, handing each
 * known section to a Read method that takes the marker's index and returns the index to go on
 * from. The Read methods collect half-built elements in shared lists, with IDs from one counter,
 * and refer to each other's results by name. Keys of many-to-many links are added once everything
 * is read, and the lists are then nested into the final XML. TargetDBMS has to be set before
 * Convert, because it selects the data type definitions that the type mapping depends on.
 */
#include "projects/zOldFormat.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zDefinitionFiles.h"
#include "model/zSLDatatypes.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString El(const char* Tag, const QString& Value)
{
    return MakeXMLElement(QLatin1String(Tag), Value);
}

// Any text but YES, in whatever case, counts as no; this includes the empty string that Line gives
// past the end of the file.
QString YesFlag(const QString& Line)
{
    return Line.trimmed().toUpper() == u"YES"_s ? u"1"_s : u"0"_s;
}

// Returns the trimmed text itself rather than the parsed number; an empty, non-numeric or
// int-overflowing line gives the default.
QString IntegerOr(const QString& Line, const QString& Default)
{
    bool ok = false;
    Line.trimmed().toInt(&ok);
    return ok ? Line.trimmed() : Default;
}

// Looks at the third character: "1:N" and "0:n" are many, "0:1" is not. The size check keeps at(2)
// valid for an empty or shortened line.
bool IsMany(const QString& Cardinality)
{
    return Cardinality.size() >= 3 && Cardinality.at(2).toUpper() == u'N';
}

} // namespace

// The data types are not loaded here: their file depends on TargetDBMS, which Convert looks at.
TCRVOldFormat::TCRVOldFormat(const QString& FileName) : DataTypes(std::make_unique<TSLDatatypes>())
{
    Lines = ReadTextFileLines(FileName);
}

// Defined here because a unique_ptr can only delete a complete type, and TSLDatatypes is defined
// by the headers included above.
TCRVOldFormat::~TCRVOldFormat() = default;

// An index outside the file gives an empty string, so the Read methods can use fixed offsets from
// a marker without checking how many lines are left. A loop that waits for a certain line must
// check the size itself.
QString TCRVOldFormat::Line(int Index) const
{
    return Index >= 0 && Index < Lines.size() ? Lines.at(Index) : QString();
}

// Objects, attributes and indexes all draw from this one counter, so no two of them share an ID.
qint32 TCRVOldFormat::NextID()
{
    return ++LastID;
}

// Names the two relationships that replace a many-to-many one. Key pairs find their relationship
// by name, so each of the two needs a name of its own.
QString TCRVOldFormat::NextRelationshipName()
{
    return u"RELATIONSHIP"_s + QString::number(++RelationshipCounter);
}

// Ignores case and sees only entities read so far, so an entity has to stand in the file before
// the sections that name it; otherwise the result is -1.
qint32 TCRVOldFormat::FindEntityID(const QString& Name) const
{
    for (const TObjectLine& o : Objects)
        if (o.Kind == u"ENTITY"_s && o.Name.toUpper() == Name.toUpper())
            return o.ID;
    return -1;
}

qint32 TCRVOldFormat::FindObjectID(const QString& Name) const
{
    for (const TObjectLine& o : Objects)
        if (o.Name.toUpper() == Name.toUpper())
            return o.ID;
    return -1;
}

// Attribute names repeat between entities, so the entity's ID is part of the search. Gives -1 when
// there is no match.
qint32 TCRVOldFormat::FindAttributeID(qint32 EntityID, const QString& Name) const
{
    for (const TChildLine& a : Attributes)
        if (a.EntityID == EntityID && a.Name.toUpper() == Name.toUpper())
            return a.ID;
    return -1;
}

// The order matters: Entity1 must be the parent and Entity2 the child. An empty result means that
// no such relationship has been read yet.
QString TCRVOldFormat::FindRelationshipName(const QString& Entity1, const QString& Entity2) const
{
    const qint32 parent = FindEntityID(Entity1);
    const qint32 child = FindEntityID(Entity2);
    for (const TObjectLine& o : Objects)
        if (o.Kind == u"RELATIONSHIP"_s && o.ParentID == parent && o.ChildID == child)
            return o.Name;
    return QString();
}

void TCRVOldFormat::MapDataType(const QString& TypeName, bool ForeignKey, QString& ListName,
                                QString& Note) const
{
    Note.clear();
    if (DataTypes->IndexOfListName(TypeName) >= 0) {
        ListName = DataTypes->GetByListName(TypeName).ListName;
        return;
    }
    TDefRec record;
    DataTypes->MapSourceDataType(0, TypeName, record, Note);
    ListName = record.ListName;
    // A foreign key holds the numbers its parent generates and must not generate its own, so an
    // auto-number type gives way to the type named for its foreign keys, provided the target lists
    // that one.
    if (ForeignKey && record.IsAutoNumber && !record.FKPhysName.isEmpty() &&
        DataTypes->IndexOfListName(record.FKPhysName) >= 0)
        ListName = DataTypes->GetByListName(record.FKPhysName).ListName;
}

// The section has a fixed length of ten lines, marker included. Values from DOMAINITEM sections
// are not added here; Convert joins them by the domain's name at the end.
int TCRVOldFormat::ReadDomain(int m)
{
    TObjectLine domain;
    domain.ID = NextID();
    domain.Name = Line(m + 1);
    domain.Kind = u"DOMAIN"_s;
    QString listName, note;
    MapDataType(Line(m + 3).trimmed(), false, listName, note);
    // The items are separated by bars in the file and by commas in the XML: "a|b|c" becomes
    // "a,b,c".
    QString items = Line(m + 6);
    items.replace(u'|', u',');
    domain.Element = El("ID", QString::number(domain.ID)) + El("NAME", domain.Name) + El("TODO", note) +
                     MakeXMLBlock(u"DT"_s, El("DTLISTNAME", listName) + El("LE", Line(m + 4)) +
                                               El("PR", Line(m + 5)) + El("ITMS", items)) +
                     El("DESC", Line(m + 7)) + El("DEFVAL", Line(m + 8)) + El("CCON", Line(m + 9));
    Objects << domain;
    return m + 10;
}

// Element stays without its enclosing tag, since Convert still has to append the attributes,
// indexes and control before it closes the entity.
int TCRVOldFormat::ReadEntity(int m)
{
    TObjectLine entity;
    entity.ID = NextID();
    entity.Name = Line(m + 1);
    entity.Kind = u"ENTITY"_s;
    entity.Element = El("ID", QString::number(entity.ID)) + El("NAME", entity.Name) +
                     El("ABBR", Line(m + 2)) + El("DESC", Line(m + 3)) + El("TODO", QString());
    entity.Control = MakeXMLBlock(u"ENTC"_s, El("DIAGRAMID", u"0"_s) + El("ID", QString::number(entity.ID)) +
                                                 El("L", Line(m + 5)) + El("T", Line(m + 6)) +
                                                 El("W", Line(m + 7)) + El("H", Line(m + 8)));
    Objects << entity;
    return m + 9;
}

// The section's length varies. Without a foreign key the domain name is at m + 4 and the flags
// start at m + 10; a foreign key block moves both four lines down, to m + 8 and m + 14. Optional
// linked attributes and variable values follow the check constraint, so the returned index is
// found by stepping over them.
int TCRVOldFormat::ReadAttribute(int m)
{
    TChildLine attribute;
    attribute.ID = NextID();
    const QString entityName = Line(m + 1);
    attribute.Name = Line(m + 2);
    attribute.EntityID = FindEntityID(entityName);
    int l = m + 3;
    bool foreignKey = false;
    QString primaryKey;
    if (Line(l) == u"__FK__"_s) {
        foreignKey = true;
        const QString parentEntity = Line(l + 1);
        const QString parentAttribute = Line(l + 2);
        QString relationship = Line(l + 3);
        // When the entity's own name stands in place of a relationship name, the relationship is
        // looked up by its two entities and the attribute becomes part of the primary key. The
        // relationship must have been read by then.
        if (relationship == entityName) {
            relationship = FindRelationshipName(parentEntity, entityName);
            primaryKey = u"1"_s;
        }
        // The pair is kept as names, because its attributes may not both be read yet; Convert
        // turns them into IDs at the end.
        KeyPairs << TKeyPairLine{relationship, parentAttribute, attribute.Name};
        l += 5;
    } else {
        l += 1;
    }
    const QString domainName = Line(l);
    QString dataTypeXML;
    const bool hasDomain = !domainName.trimmed().isEmpty();
    QString note;
    QString length, precision, items, oldType;
    if (!hasDomain) {
        oldType = Line(l + 2).trimmed();
        // Without a domain the type is the only source for the column's data type. In a file that
        // was cut short, Convert catches this error and keeps what it has read before.
        if (oldType.isEmpty())
            throw ECRVError(
                u"This file is directly generated using one of our old ImportERs. You first need to open and "
                "save this file with the old version of Tarvik (version 2.x). Data type information is "
                "missing. This information will be added when you save the file in Tarvik v2."_s);
        length = Line(l + 3);
        precision = Line(l + 4);
        items = Line(l + 5);
        items.replace(u'|', u',');
    }
    l += 6;
    const QString unique = YesFlag(Line(l));
    // A primary key already set by the foreign key block is not overridden by the flag in the
    // file.
    if (primaryKey.isEmpty())
        primaryKey = YesFlag(Line(l + 1));
    const QString required = YesFlag(Line(l + 2));
    const QString description = Line(l + 3);
    const QString defaultValue = Line(l + 4);
    const QString check = Line(l + 5);
    l += 6;
    // Linked attributes are not carried over; each takes three lines, which are stepped over to
    // reach what follows.
    while (Line(l) == u"***LINKEDATTRIBUTE***"_s)
        l += 3;
    QString isUnsigned = u"0"_s;
    // Each variable takes two lines, and the one setting used here is "unsigned=1".
    while (Line(l) == u"***VARIABLEVALUE***"_s) {
        if (Line(l + 1).trimmed() == u"unsigned=1"_s)
            isUnsigned = u"1"_s;
        l += 2;
    }
    if (!hasDomain) {
        QString listName;
        MapDataType(oldType, foreignKey, listName, note);
        dataTypeXML = El("DTLISTNAME", listName);
    }
    dataTypeXML += El("LE", length) + El("PR", precision) + El("UNS", isUnsigned);
    // The auto-increment mark goes to the generating column, not to foreign keys that repeat its
    // values.
    if (oldType == u"AUTONUMBER"_s && !foreignKey)
        dataTypeXML += El("AN", u"1"_s);
    dataTypeXML += El("ITMS", items);
    // Stays -1 for an attribute that has its own type instead of a domain.
    qint32 domainID = -1;
    if (hasDomain)
        for (const TObjectLine& o : Objects)
            if (o.Name.compare(domainName, Qt::CaseInsensitive) == 0) {
                domainID = o.ID;
                break;
            }
    // Prepares the data type for copies of this key in link entities. It is mapped as a foreign
    // key, so an auto-number key gives copies that take over numbers instead of generating them.
    // AddLinkKeys also uses a filled KeyCopy as the sign of a primary key, so it has to stay empty
    // for other attributes.
    if (primaryKey == u"1"_s) {
        QString keyType;
        if (!hasDomain) {
            QString listName, keyNote;
            MapDataType(oldType, true, listName, keyNote);
            keyType = El("DTLISTNAME", listName);
        }
        keyType += El("LE", length) + El("PR", precision) + El("UNS", isUnsigned) + El("ITMS", items);
        attribute.DomainID = domainID;
        attribute.KeyCopy = MakeXMLBlock(u"DT"_s, keyType);
    }
    attribute.Element = El("ID", QString::number(attribute.ID)) + El("NAME", attribute.Name) +
                        El("DESC", description) + El("DOMAINID", QString::number(domainID)) +
                        El("REQ", required) + El("PK", primaryKey) + El("UN", unique) +
                        El("DEFVAL", defaultValue) + El("CCON", check) + El("TODO", note) +
                        MakeXMLBlock(u"DT"_s, dataTypeXML);
    Attributes << attribute;
    return l;
}

// The key columns are turned into attribute IDs at once, so the entity and its attributes must
// stand before the index in the file; a column that is not found is written as -1.
int TCRVOldFormat::ReadIndex(int m)
{
    TChildLine index;
    index.ID = NextID();
    index.EntityID = FindEntityID(Line(m + 1));
    index.Name = Line(m + 2);
    const QString sort = Line(m + 3).trimmed();
    const QString type = Line(m + 4).trimmed();
    bool ok = false;
    const int columns = Line(m + 6).trimmed().toInt(&ok);
    if (!ok)
        throw ECRVError(u"'%1' is not a valid integer value"_s.arg(Line(m + 6)));
    // Each key column is a line of its own: a count beyond the file's end would only make texts.
    if (columns > Lines.size() - (m + 7))
        throw ECRVError(
            u"The index \"%1\" names %2 key columns, more lines than the file holds after it."_s.arg(
                index.Name, QString::number(columns)));
    QString element = El("ID", QString::number(index.ID)) + El("NAME", index.Name);
    // The codes 0, 1 and 2 become an empty option, ASC and DESC; with any other value the element
    // is left out altogether.
    if (sort == u"0"_s || sort == u"1"_s || sort == u"2"_s)
        element += El("INDEXSORTOPTION", sort == u"0"_s ? QString() : sort == u"1"_s ? u"ASC"_s : u"DESC"_s);
    if (type == u"0"_s || type == u"1"_s)
        element += El("INDEXTYPE", type == u"0"_s ? QString() : u"UNIQUE"_s);
    element += El("DESC", Line(m + 5)) + u"<ATTRIBUTEIDS>"_s;
    for (int i = 0; i < columns; ++i)
        element += El("ATTRIBUTEID", QString::number(FindAttributeID(index.EntityID, Line(m + 7 + i))));
    element += u"</ATTRIBUTEIDS>"_s;
    index.Element = element;
    Indexes << index;
    // A negative count passes the check above and adds no columns. It must not pull the index back
    // either: with -7 the result would be m itself, and Convert would read this section again
    // without end.
    return m + 7 + std::max(columns, 0);
}

// Nine fixed lines follow the marker, then text of any length up to the end marker.
int TCRVOldFormat::ReadTextArea(int m)
{
    TObjectLine area;
    area.ID = NextID();
    area.Name = Line(m + 1);
    area.Kind = u"TEXTAREA"_s;
    QStringList text;
    int l = m + 10;
    // The size check is what ends the loop when the end marker is missing, because Line keeps
    // returning empty strings past the end. The returned index then lies beyond the file, which
    // also ends the loop in Convert.
    while (l < Lines.size() && Line(l) != u"***ENDOFTEXTAREA***"_s)
        text << Line(l++);
    // The text belongs to the text area; its shape shows it from there.
    area.Element = El("ID", QString::number(area.ID)) + El("NAME", area.Name) + El("TEXT", text.join(CRLF));
    area.Control = MakeXMLBlock(
        u"TEXTC"_s, El("DIAGRAMID", u"0"_s) + El("ID", QString::number(area.ID)) + El("L", Line(m + 2)) +
                        El("T", Line(m + 3)) + El("W", Line(m + 4)) + El("H", Line(m + 5)) +
                        El("BRUSH", u"0,"_s + Line(m + 7)) +
                        El("PEN", u"0,"_s + Line(m + 6) + u",4,"_s + Line(m + 8)) + El("WORDWRAP", u"1"_s) +
                        El("FONT", Line(m + 9)) + El("TEXT", text.join(CRLF)));
    Objects << area;
    return l + 1;
}

int TCRVOldFormat::ReadManyToMany(int m, const QString& Name, const QString& Description, const QString& C1,
                                  const QString& C2, const QString& E1, const QString& E2)
{
    TObjectLine center;
    center.ID = NextID();
    center.Name = Name;
    center.Kind = u"ENTITY"_s;
    center.Element = El("ID", QString::number(center.ID)) + El("NAME", Name) + El("DESC", Description) +
                     El("TODO", u"Center"_s);
    center.Control = MakeXMLBlock(u"ENTC"_s, El("DIAGRAMID", u"0"_s) + El("ID", QString::number(center.ID)) +
                                                 El("L", u"0"_s) + El("T", u"0"_s) + El("W", u"100"_s) +
                                                 El("H", u"100"_s));
    Objects << center;
    const auto addRelationship = [&](const QString& Parent, const QString& Cardinality) {
        TObjectLine rel;
        rel.ID = NextID();
        rel.Name = NextRelationshipName();
        rel.Kind = u"RELATIONSHIP"_s;
        rel.ParentID = FindEntityID(Parent);
        rel.ChildID = center.ID;
        rel.Element = El("ID", QString::number(rel.ID)) + El("NAME", rel.Name) +
                      El("PARENTOBJECTID", QString::number(rel.ParentID)) +
                      El("CHILDOBJECTID", QString::number(rel.ChildID)) + El("ALLOWNULLS", u"0"_s) +
                      El("MANDATORYPARENT", u"1"_s) + El("RELTYPE", u"0"_s) +
                      El("CARDINALITY", Cardinality == u"1:N"_s ? u"1"_s : u"0"_s);
        // Marks the relationship for AddLinkKeys, which passes over those that were read directly
        // from the file.
        rel.ManyToMany = true;
        rel.Control = MakeXMLBlock(u"RELC"_s, El("DIAGRAMID", u"0"_s) + El("ID", QString::number(rel.ID)));
        Objects << rel;
    };
    addRelationship(E1, C1);
    addRelationship(E2, C2);
    return m + 13;
}

// For each relationship made by ReadManyToMany, copies the parent's primary key attributes into
// the link entity and records the key pairs. It has to run after all sections are read and before
// the XML is put together.
void TCRVOldFormat::AddLinkKeys()
{
    for (const TObjectLine& rel : std::as_const(Objects)) {
        if (!rel.ManyToMany)
            continue;
        // Taken before the loop because the loop itself appends to Attributes. The appended keys
        // have no KeyCopy, so they are not copied further for a later relationship.
        const qsizetype count = Attributes.size();
        for (qsizetype i = 0; i < count; ++i) {
            // A copy, not a reference: appending to Attributes below may move its elements.
            const TChildLine key = Attributes.at(i);
            if (key.EntityID != rel.ParentID || key.KeyCopy.isEmpty())
                continue;
            // Keys of the same name in both parents: the second takes its entity's name before it.
            QString name = key.Name;
            if (FindAttributeID(rel.ChildID, name) >= 0)
                for (const TObjectLine& o : std::as_const(Objects))
                    if (o.ID == rel.ParentID)
                        name = o.Name + u'_' + key.Name;
            // The last resort when the prefixed name is taken too. If PERSON is linked to itself
            // by its key ID, the first copy is ID and the second PERSON_ID; were PERSON_ID in use
            // as well, the copy would become ID2, then ID3 and so on.
            for (int n = 2; FindAttributeID(rel.ChildID, name) >= 0; ++n)
                name = key.Name + QString::number(n);
            TChildLine link;
            link.ID = NextID();
            link.Name = name;
            link.EntityID = rel.ChildID;
            link.Element = El("ID", QString::number(link.ID)) + El("NAME", name) + El("DESC", QString()) +
                           El("DOMAINID", QString::number(key.DomainID)) + El("REQ", u"1"_s) +
                           El("PK", u"1"_s) + El("UN", u"0"_s) + El("DEFVAL", QString()) +
                           El("CCON", QString()) + El("TODO", QString()) + key.KeyCopy;
            Attributes << link;
            KeyPairs << TKeyPairLine{rel.Name, key.Name, name};
        }
    }
}

// Decides which entity is the parent from the two cardinalities. Many on both sides is passed on
// to ReadManyToMany; many on neither side leaves the question open, and the caller is asked.
int TCRVOldFormat::ReadRelation(int m)
{
    const QString name = Line(m + 1);
    const QString description = Line(m + 3);
    QString c1 = Line(m + 4).trimmed(), c2 = Line(m + 5).trimmed();
    QString e1 = Line(m + 6), e2 = Line(m + 7);
    QString f1 = Line(m + 9).trimmed(), f2 = Line(m + 10).trimmed();
    if (IsMany(c1) && IsMany(c2))
        return ReadManyToMany(m, name, description, c1, c2, e1, e2);
    TObjectLine rel;
    rel.ID = NextID();
    rel.Name = name;
    rel.Kind = u"RELATIONSHIP"_s;
    QString toDo;
    if (!IsMany(c1) && !IsMany(c2)) {
        const QString question =
            u"Conversion question: Found a 1:1 or 0:1 relationship named \""_s + name +
            u"\" between entity \""_s + e1 + u"\" and \""_s + e2 + u"\". "_s +
            u"It is not clear which entity is the parent and which entity is the child in "
            "this relationship."_s +
            u" Is entity \""_s + e1 + u"\" the parent?"_s;
        // With no handler set, the first entity becomes the parent.
        const bool firstIsParent = OnQuestion ? OnQuestion(question) : true;
        // Neither side is many here, so the choice below falls on the first entity. Swapping the
        // names, cardinalities and flags together makes the other one the parent and keeps each
        // value with its entity.
        if (!firstIsParent) {
            std::swap(e1, e2);
            std::swap(c1, c2);
            std::swap(f1, f2);
        }
        toDo = u"1:1 or 0:1 relationship. It was not clear which entity was the parent and which entity was "
               "the child. User selected one entity to become the parent."_s;
    }
    // The side marked as many is the parent, as its cardinality counts its children. With "0:1"
    // for e1 and "1:N" for e2, e2 is the parent: CARDINALITY becomes 1 from "1:N", and
    // MANDATORYPARENT becomes 0 because the child's "0:1" lets it do without a parent.
    const bool parentIsSecond = !IsMany(c1) && IsMany(c2);
    const QString parent = parentIsSecond ? e2 : e1;
    const QString child = parentIsSecond ? e1 : e2;
    const QString parentCardinality = parentIsSecond ? c2 : c1;
    const QString childCardinality = parentIsSecond ? c1 : c2;
    const QString parentFlag = parentIsSecond ? f2 : f1;
    rel.ParentID = FindEntityID(parent);
    rel.ChildID = FindEntityID(child);
    // Stays 0 for every other text, such as "0:N".
    QString cardinality = u"0"_s;
    if (parentCardinality == u"1:1"_s)
        cardinality = u"3"_s;
    else if (parentCardinality == u"0:1"_s)
        cardinality = u"2"_s;
    else if (parentCardinality == u"1:N"_s)
        cardinality = u"1"_s;
    rel.Element = El("ID", QString::number(rel.ID)) + El("NAME", name) + El("USERDEFRELNAME", u"1"_s) +
                  El("USERDEFFKCONNAME", u"0"_s) + El("DESC", description) + El("TODO", toDo) +
                  El("PARENTOBJECTID", QString::number(rel.ParentID)) +
                  El("CHILDOBJECTID", QString::number(rel.ChildID)) +
                  El("MANDATORYPARENT", childCardinality == u"0:1"_s ? u"0"_s : u"1"_s) +
                  El("CARDINALITY", cardinality) + El("RELTYPE", parentFlag == u"1"_s ? u"0"_s : u"1"_s) +
                  El("PARENTPHRASE", Line(m + 8));
    rel.Control = MakeXMLBlock(u"RELC"_s, El("DIAGRAMID", u"0"_s) + El("ID", QString::number(rel.ID)));
    Objects << rel;
    return m + 11;
}

// Reads the first version in the file and puts its XML into the parameter. Also sets CutShort and
// counts LaterVersions, which tell the caller what was not converted.
void TCRVOldFormat::Convert(QString& XML)
{
    const QString typFile = DefinitionsFilePath(TargetDBMS + u".typ"_s);
    // TargetDBMS becomes part of a path, so it has to be a plain file name, and the definition
    // file must exist before anything is read.
    if (!IsPlainFileName(TargetDBMS) || !QFileInfo::exists(typFile))
        throw ECRVError(u"File conversion error. Unable to find data type file \""_s +
                        QFileInfo(typFile).absoluteFilePath() + u"\"."_s);
    // Has to come before the sections, as reading a domain or attribute maps its type through
    // these definitions.
    DataTypes->LoadFromFile(typFile);

    const QString width = IntegerOr(Line(10), u"2000"_s);
    const QString height = IntegerOr(Line(11), u"1000"_s);
    // The lines before this index are the header; its values are picked by fixed position, above
    // and in the final content.
    int l = 16;
    // A file without any end marker was cut off. That decides whether an error in a section ends
    // the reading quietly or is passed on to the caller.
    CutShort = !Lines.contains(u"***ENDOFVERSION***"_s);
    while (l < Lines.size()) {
        const QString& line = Lines.at(l);
        if (line == u"***ENDOFVERSION***"_s) {
            // Versions after the first are counted but not read.
            for (int rest = l + 1; rest < Lines.size(); ++rest)
                if (Lines.at(rest) == u"***VERSION***"_s)
                    ++LaterVersions;
            break;
        }
        try {
            if (line == u"***DOMAIN***"_s)
                l = ReadDomain(l);
            else if (line == u"***DOMAINITEM***"_s) {
                // Kept with the domain's name, so that the items can be joined to their domain
                // wherever they stand in the file.
                m_DomainItems << qMakePair(Line(l + 1), Line(l + 2));
                l += 5;
            } else if (line == u"***ENTITY***"_s)
                l = ReadEntity(l);
            else if (line == u"***ATTRIBUTE***"_s)
                l = ReadAttribute(l);
            else if (line == u"***INDEX***"_s)
                l = ReadIndex(l);
            else if (line == u"***TEXTAREA***"_s)
                l = ReadTextArea(l);
            else if (line == u"***RELATION***"_s)
                l = ReadRelation(l);
            else
                ++l;
        } catch (const ECRVError&) {
            // The section the cut went through is left out; what came before it stays.
            if (!CutShort)
                throw;
            break;
        }
    }

    AddLinkKeys();

    QString domains, entities, relationships, textAreas;
    // Sorts the objects by kind into their own XML groups while keeping the file's order within
    // each group.
    for (const TObjectLine& o : Objects) {
        if (o.Kind == u"DOMAIN"_s) {
            QString content = o.Element;
            QStringList values;
            for (const auto& item : m_DomainItems)
                if (item.first == o.Name)
                    // A quote inside a value is doubled, so the value stays one literal.
                    values << u'\'' + QString(item.second).replace(u'\'', u"''"_s) + u'\'';
            // The listed values take the place of the domain's own check, which is removed first
            // so that one CCON element remains. The values A and O'Neil give VALUE IN
            // ('A','O''Neil').
            if (!values.isEmpty()) {
                QString withoutCheck;
                RemoveXMLElements(u"CCON"_s, content, withoutCheck);
                content = withoutCheck + El("CCON", u"VALUE IN ("_s + values.join(u',') + u')');
            }
            domains += MakeXMLBlock(u"DOMAIN"_s, content);
        } else if (o.Kind == u"ENTITY"_s) {
            QString attributes, indexes;
            for (const TChildLine& a : Attributes)
                if (a.EntityID == o.ID)
                    attributes += MakeXMLBlock(u"ATTR"_s, a.Element);
            for (const TChildLine& i : Indexes)
                if (i.EntityID == o.ID)
                    indexes += MakeXMLBlock(u"INDEX"_s, i.Element);
            entities += MakeXMLBlock(u"ENT"_s, o.Element + MakeXMLBlock(u"ATTRIBUTES"_s, attributes) +
                                                   MakeXMLBlock(u"INDEXES"_s, indexes) +
                                                   MakeXMLBlock(u"ENTITYCONTROLS"_s, o.Control));
        } else if (o.Kind == u"RELATIONSHIP"_s) {
            QString pairs;
            // All attributes, the link keys included, exist by now, so the names can be resolved:
            // the parent's attribute gives KEYID and the child's FOREIGNKEYID. A name that is not
            // found is written as -1.
            for (const TKeyPairLine& p : KeyPairs)
                if (p.Relationship == o.Name)
                    pairs += u"<PAIR><KEYID>"_s +
                             QString::number(FindAttributeID(o.ParentID, p.ParentAttribute)) +
                             u"</KEYID><FOREIGNKEYID>"_s +
                             QString::number(FindAttributeID(o.ChildID, p.ChildAttribute)) +
                             u"</FOREIGNKEYID></PAIR>"_s;
            relationships += MakeXMLBlock(u"REL"_s, o.Element + MakeXMLBlock(u"PAIRS"_s, pairs) +
                                                        MakeXMLBlock(u"RELATIONSHIPCONNECTORS"_s, o.Control));
        } else if (o.Kind == u"TEXTAREA"_s) {
            textAreas +=
                MakeXMLBlock(u"TEXTAR"_s, o.Element + MakeXMLBlock(u"TEXTAREACONTROLS"_s, o.Control));
        }
    }
    // The single diagram has ID 0, the DIAGRAMID that the Read methods write into every control;
    // the two must stay the same for the shapes to belong to it.
    const QString diagram =
        MakeXMLBlock(u"DIAGRAM"_s, El("ID", u"0"_s) + El("NAME", u"Main Diagram"_s) +
                                       El("ISMAINDIAGRAM", u"1"_s) + El("W", width) + El("H", height));
    const QString content =
        u"<DBID>"_s + EncodeXMLText(TargetDBMS) + u"</DBID>"_s +
        u"<VERSIONNUMBER></VERSIONNUMBER><VERSIONDATE></VERSIONDATE>"_s +
        u"<VERSIONCOMMENTS></VERSIONCOMMENTS><FILEFORMATVERSION>3.0</FILEFORMATVERSION>"_s +
        El("PROJECTNAME", Line(3)) + El("PROJECTDESCRIPTION", Line(4)) + El("PROJECTAUTHOR", Line(5)) +
        El("PROJECTCOPYRIGHT", Line(6)) + El("MODIFIED", Line(8)) + El("DBID", TargetDBMS) +
        MakeXMLBlock(u"DIAGRAMS"_s, diagram) + u"<DOMAINS>"_s + domains + u"</DOMAINS>"_s + u"<ENTITIES>"_s +
        entities + u"</ENTITIES>"_s + u"<RELATIONSHIPS>"_s + relationships + u"</RELATIONSHIPS>"_s +
        u"<TEXTAREAS>"_s + textAreas + u"</TEXTAREAS>"_s;
    XML = MakeXMLBlock(u"VERSION"_s, content);
}
