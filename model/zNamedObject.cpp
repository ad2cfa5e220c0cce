#include "model/zNamedObject.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zWorkerThreads.h"
#include "foundation/zXMLUtils.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <vector>

using namespace Qt::StringLiterals;

std::unique_ptr<TCRVNamedObject> CreateObjectOfClass(const TCRVNamedObjectClass& Class, TCRVObject* Owner)
{
    std::unique_ptr<TCRVNamedObject> object = Class.Create ? Class.Create(Owner) : nullptr;
    if (!object)
        throw ECRVError(QStringLiteral("An object of this class cannot be created by itself."));
    return object;
}

std::unique_ptr<TCRVNamedObject> CreateObjectOfKind(TCRVObjectKind Kind, TCRVObject* Owner)
{
    const TCRVNamedObjectClass* c = ObjectKindClasses(Kind);
    if (!c)
        throw ECRVError(QStringLiteral("No class is known for object kind %1.").arg(Kind));
    return CreateObjectOfClass(*c, Owner);
}

// ---- Own elements of an object's XML

namespace {

// Tags compare with ASCII letters folded, as the readers always did.
char16_t FoldTagChar(char16_t C)
{
    return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C;
}

// The length and the first, middle and last letters: enough to tell the tags of one object
// apart without reading them whole; tags that share them are compared.
quint32 TagHash(QStringView Tag)
{
    const qsizetype n = Tag.size();
    if (n == 0)
        return 0;
    const char16_t* c = Tag.utf16();
    quint32 hash = quint32(n) ^ quint32(FoldTagChar(c[0])) << 8 ^ quint32(FoldTagChar(c[n / 2])) << 16 ^
                   quint32(FoldTagChar(c[n - 1])) << 24;
    hash *= 2654435761u;
    return hash ^ hash >> 15;
}

bool SameTag(QStringView A, QStringView B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (FoldTagChar(A[i].unicode()) != FoldTagChar(B[i].unicode()))
            return false;
    return true;
}

} // namespace

struct TCRVOwnXMLElements::TElements
{
    struct TChild
    {
        TXMLChild Element;
        quint32 Hash = 0; // of the tag
        qint32 Node = -1; // the element in Tree
    };
    QList<TChild> Children;
    // Open addressing by tag hash: the index of the first child of a tag, -1 for a free slot.
    QList<qint32> Slots;
    // Every element of the text scanned whole that this text is (or was cut from), and Delta: a
    // place in that text less Delta is the place in this one.
    std::shared_ptr<const QList<TXMLNode>> Tree;
    qsizetype Delta = 0;

    void IndexTags();
};

namespace {

// Texts whose elements are known: the last ones scanned, and the contents of clean elements
// given out, whose elements the scan of the whole text found already. A text keeps its data
// alive while it is here, so equal data pointers mean the same unchanged text.
struct TKnownText
{
    QString Text;
    std::shared_ptr<const void> Elements; // a TCRVOwnXMLElements::TElements, once made
    std::shared_ptr<const QList<TXMLNode>> Tree;
    qint32 Node = -1;
    qsizetype Delta = 0;
};
// The known texts in the order they came, the oldest going first, in a ring; an index by data
// pointer (open addressing, twice the ring's size) finds them.
struct TKnownTexts
{
    static constexpr qint32 Capacity = 1024;
    static constexpr quint32 IndexSize = 2 * Capacity;
    // On the heap, made by the first text: a thread's own storage stands on its stack, which
    // may be small.
    std::unique_ptr<TKnownText[]> Ring;
    std::unique_ptr<qint16[]> Index; // ring places, -1 for a free slot
    qint32 Next = 0;                 // the ring place written next
    qint32 Size = 0;

    static quint32 SlotOf(const QChar* Data)
    {
        return quint32((quint64(quintptr(Data)) * 0x9E3779B97F4A7C15ull) >> 53) & (IndexSize - 1);
    }
    // The index slot of Data, or the free slot where it would go.
    quint32 Slot(const QChar* Data) const
    {
        quint32 slot = SlotOf(Data);
        while (Index[slot] >= 0 && Ring[Index[slot]].Text.constData() != Data)
            slot = (slot + 1) & (IndexSize - 1);
        return slot;
    }
    TKnownText* Find(const QString& Text)
    {
        if (!Ring || Text.isEmpty())
            return nullptr;
        const qint16 at = Index[Slot(Text.constData())];
        return at >= 0 && Ring[at].Text.size() == Text.size() ? &Ring[at] : nullptr;
    }
    void Remove(quint32 Slot)
    {
        // Backward shift: the entries after the freed slot move up while their home allows.
        Index[Slot] = -1;
        for (quint32 k = (Slot + 1) & (IndexSize - 1); Index[k] >= 0; k = (k + 1) & (IndexSize - 1)) {
            const quint32 home = SlotOf(Ring[Index[k]].Text.constData());
            if (((k - home) & (IndexSize - 1)) >= ((k - Slot) & (IndexSize - 1))) {
                Index[Slot] = Index[k];
                Index[k] = -1;
                Slot = k;
            }
        }
    }
    void Add(TKnownText&& Known)
    {
        if (!Ring) {
            Ring = std::make_unique<TKnownText[]>(Capacity);
            Index = std::make_unique<qint16[]>(IndexSize);
            std::fill_n(Index.get(), IndexSize, qint16(-1));
        }
        const QChar* data = Known.Text.constData();
        const quint32 slot = Slot(data);
        if (Index[slot] >= 0) {
            Ring[Index[slot]] = std::move(Known);
            return;
        }
        if (Size == Capacity) {
            Remove(Slot(Ring[Next].Text.constData()));
            --Size;
        }
        Ring[Next] = std::move(Known);
        ++Size;
        // The removal may have moved the free slot of data.
        Index[Slot(data)] = qint16(Next);
        Next = (Next + 1) % Capacity;
    }
    // The texts go; the ring and its index stay for the next ones. The texts stand at the Size
    // places before Next.
    void Clear()
    {
        if (!Ring)
            return;
        for (qint32 k = 1; k <= Size; ++k)
            Ring[(Next - k + Capacity) % Capacity] = TKnownText();
        std::fill_n(Index.get(), IndexSize, qint16(-1));
        Next = 0;
        Size = 0;
    }
};
thread_local TKnownTexts t_KnownTexts;

// Only heap texts: a kept copy of a raw-data text would not keep its memory alive.
bool OnHeap(const QString& Text)
{
    return Text.size() > 0 && const_cast<QString&>(Text).data_ptr().d_ptr() != nullptr;
}

// A text scanned whole becomes known with its elements.
void KnowScanned(const QString& Text, std::shared_ptr<const void> Elements)
{
    if (OnHeap(Text))
        t_KnownTexts.Add(TKnownText{Text, std::move(Elements), nullptr, -1, 0});
}

} // namespace

void TCRVOwnXMLElements::TElements::IndexTags()
{
    const qsizetype count = Children.size();
    qsizetype size = 8;
    while (size < 2 * count)
        size *= 2;
    Slots.fill(-1, size);
    const quint32 mask = quint32(size - 1);
    for (qsizetype k = 0; k < count; ++k) {
        const QStringView tag = Children[k].Element.Tag;
        const quint32 hash = TagHash(tag);
        Children[k].Hash = hash;
        quint32 slot = hash & mask;
        for (;; slot = (slot + 1) & mask) {
            const qint32 at = Slots[slot];
            if (at < 0) {
                Slots[slot] = qint32(k);
                break;
            }
            if (Children[at].Hash == hash && SameTag(Children[at].Element.Tag, tag))
                break; // the first element of the tag stays
        }
    }
}

TCRVOwnXMLElements::TCRVOwnXMLElements(const QString& XML) : m_XML(XML)
{
    if (XML.isEmpty()) {
        // Missing elements are read as empty texts, and often: one shared empty index serves.
        static const std::shared_ptr<const TElements> none = Scan(QString());
        m_Elements = none;
        return;
    }
    if (TKnownText* known = t_KnownTexts.Find(XML)) {
        if (!known->Elements)
            known->Elements = Cut(m_XML, known->Tree, known->Node, known->Delta);
        m_Elements = std::static_pointer_cast<const TElements>(known->Elements);
        return;
    }
    m_Elements = Scan(m_XML);
    KnowScanned(XML, m_Elements);
}

void TCRVOwnXMLElements::ForgetKnownTexts()
{
    t_KnownTexts.Clear();
}

std::shared_ptr<const TCRVOwnXMLElements::TElements> TCRVOwnXMLElements::Scan(const QString& XML, bool* Whole)
{
    auto tree = std::make_shared<const QList<TXMLNode>>(ScanXMLTree(XML, Whole));
    return FromTree(XML, tree, 0, qint32(tree->size()), 0);
}

std::shared_ptr<const TCRVOwnXMLElements::TElements>
TCRVOwnXMLElements::Cut(const QString& XML, const std::shared_ptr<const QList<TXMLNode>>& Tree,
                        qint32 Node, qsizetype Delta)
{
    return FromTree(XML, Tree, Node + 1, (*Tree)[Node].End, Delta);
}

std::shared_ptr<const TCRVOwnXMLElements::TElements>
TCRVOwnXMLElements::FromTree(const QString& XML, const std::shared_ptr<const QList<TXMLNode>>& Tree,
                             qint32 First, qint32 Last, qsizetype Delta)
{
    auto elements = std::make_shared<TElements>();
    const QList<TXMLNode>& nodes = *Tree;
    qsizetype count = 0;
    for (qint32 k = First; k < Last; k = nodes[k].End)
        ++count;
    elements->Children.reserve(count);
    for (qint32 k = First; k < Last; k = nodes[k].End) {
        const TXMLNode& node = nodes[k];
        elements->Children.append({TXMLChild{QStringView(XML).mid(node.TagBegin - Delta, node.TagSize),
                                             node.ContentBegin - Delta, node.ContentEnd - Delta},
                                   0, k});
    }
    elements->Tree = Tree;
    elements->Delta = Delta;
    elements->IndexTags();
    return elements;
}

qsizetype TCRVOwnXMLElements::Find(QStringView Tag) const
{
    const TElements& e = *m_Elements;
    if (e.Children.isEmpty())
        return -1;
    const quint32 hash = TagHash(Tag);
    const quint32 mask = quint32(e.Slots.size() - 1);
    for (quint32 slot = hash & mask;; slot = (slot + 1) & mask) {
        const qint32 at = e.Slots[slot];
        if (at < 0)
            return -1;
        if (e.Children[at].Hash == hash && SameTag(e.Children[at].Element.Tag, Tag))
            return at;
    }
}

QString TCRVOwnXMLElements::Content(qsizetype Index) const
{
    const TElements& e = *m_Elements;
    const TXMLChild& E = e.Children[Index].Element;
    if (E.ContentEnd < 0)
        return QString();
    const auto [begin, end] = TrimmedBounds(m_XML, E.ContentBegin, E.ContentEnd);
    QString content = m_XML.mid(begin, end - begin);
    // The elements of a clean element's content are known from the scan of this text.
    const qint32 node = e.Children[Index].Node;
    if ((*e.Tree)[node].Clean && (*e.Tree)[node].End > node + 1 && OnHeap(content))
        t_KnownTexts.Add(TKnownText{content, nullptr, e.Tree, node, e.Delta + begin});
    return content;
}

bool TCRVOwnXMLElements::Contains(const QString& Tag) const
{
    return Find(Tag) >= 0;
}

QString TCRVOwnXMLElements::Raw(const QString& Tag, const QString& Default) const
{
    const qsizetype at = Find(Tag);
    return at >= 0 ? Content(at) : Default;
}

QStringView TCRVOwnXMLElements::RawView(const QString& Tag, QStringView Default) const
{
    const qsizetype at = Find(Tag);
    if (at < 0)
        return Default;
    const TXMLChild& E = m_Elements->Children[at].Element;
    if (E.ContentEnd < 0)
        return QStringView();
    const auto [begin, end] = TrimmedBounds(m_XML, E.ContentBegin, E.ContentEnd);
    return QStringView(m_XML).mid(begin, end - begin);
}

QString TCRVOwnXMLElements::Value(const QString& Tag, const QString& Default) const
{
    return DecodeXMLText(Raw(Tag, Default), Tag);
}

QStringList TCRVOwnXMLElements::All(const QString& Tag) const
{
    QStringList contents;
    const quint32 hash = TagHash(Tag);
    const TElements& e = *m_Elements;
    for (qsizetype k = 0; k < e.Children.size(); ++k)
        if (e.Children[k].Hash == hash && SameTag(e.Children[k].Element.Tag, Tag))
            contents.append(Content(k));
    return contents;
}

// ---- TCRVTextsScannedAhead

struct TCRVTextsScannedAhead::TScans
{
    using TElementsOfTexts = std::vector<std::shared_ptr<const TCRVOwnXMLElements::TElements>>;
    struct TPart
    {
        TElementsOfTexts Elements;
        std::vector<bool> Balanced;
    };
    std::vector<TWorkerResult<TPart>> Parts;
    TElementsOfTexts Elements; // by text, once the parts are in; nil for a text left to its reader
    std::vector<bool> Balanced; // by text, once the parts are in
};

TCRVTextsScannedAhead::TCRVTextsScannedAhead(QStringList Texts)
    : m_Texts(std::move(Texts)), m_Scans(std::make_unique<TScans>())
{
    // A few texts are not worth a thread.
    constexpr qsizetype textsPerPart = 16;
    const qsizetype parts = WorkerParts(m_Texts.size(), textsPerPart);
    for (qsizetype part = 0; part < parts; ++part) {
        const qsizetype first = m_Texts.size() * part / parts;
        const qsizetype last = m_Texts.size() * (part + 1) / parts;
        m_Scans->Parts.push_back(RunOnWorkerThread([this, first, last] {
            TScans::TPart part;
            part.Elements.reserve(size_t(last - first));
            part.Balanced.reserve(size_t(last - first));
            for (qsizetype i = first; i < last; ++i) {
                bool balanced = false;
                part.Elements.push_back(ScanAhead(m_Texts.at(i), balanced)); // read only: no detach
                part.Balanced.push_back(balanced);
            }
            return part;
        }));
    }
}

TCRVTextsScannedAhead::~TCRVTextsScannedAhead() = default;

std::shared_ptr<const TCRVOwnXMLElements::TElements> TCRVTextsScannedAhead::ScanAhead(const QString& Text,
                                                                                      bool& Balanced)
{
    const TCRVReadProblemScope problems;
    bool whole = true;
    auto scanned = TCRVOwnXMLElements::Scan(Text, &whole);
    const bool clean = problems.Problems().isEmpty();
    Balanced = clean && whole;
    return clean ? std::move(scanned) : nullptr;
}

bool TCRVTextsScannedAhead::KnowHere(const QString& Text)
{
    bool balanced = false;
    if (auto scanned = ScanAhead(Text, balanced); scanned && !t_KnownTexts.Find(Text))
        KnowScanned(Text, std::move(scanned));
    return balanced;
}

void TCRVTextsScannedAhead::Know(qsizetype Index)
{
    if (m_Scans->Parts.empty() && m_Scans->Elements.empty())
        return;
    if (!m_Scans->Parts.empty()) {
        for (auto& part : m_Scans->Parts) {
            TScans::TPart scanned = part.Get();
            for (auto& elements : scanned.Elements)
                m_Scans->Elements.push_back(std::move(elements));
            m_Scans->Balanced.insert(m_Scans->Balanced.end(), scanned.Balanced.begin(),
                                     scanned.Balanced.end());
        }
        m_Scans->Parts.clear();
    }
    const QString& text = m_Texts.at(Index);
    if (m_Scans->Elements[size_t(Index)] && !t_KnownTexts.Find(text))
        KnowScanned(text, std::move(m_Scans->Elements[size_t(Index)]));
}

bool TCRVTextsScannedAhead::Balanced(qsizetype Index) const
{
    return size_t(Index) < m_Scans->Balanced.size() && m_Scans->Balanced[size_t(Index)];
}

// ---- TCRVNameTemplateSwitch

namespace {

// Changes of the names of items of owning lists, as far as the items' own fields go; a list's
// name index trusts its stored names while this stands still. Models are read on several threads
// at once: a lost count would let an index trust names that changed.
std::atomic<quint64> g_NameWrites{0};

quint64 NameWrites()
{
    return g_NameWrites.load(std::memory_order_relaxed);
}

} // namespace

TCRVNameTemplateSwitch& TCRVNameTemplateSwitch::operator=(bool On)
{
    if (On != m_On && m_Listed)
        g_NameWrites.fetch_add(1, std::memory_order_relaxed);
    m_On = On;
    return *this;
}

// ---- TCRVNamedObject

TCRVNamedObject::TCRVNamedObject(TCRVObject* Owner) : Owner(Owner) {}

TCRVNamedObject::~TCRVNamedObject() = default;

const TCRVNamedObjectClass& TCRVNamedObject::ClassType() const
{
    return ClassOf<TCRVNamedObject>();
}

QString TCRVNamedObject::GetNameFromTemplate() const
{
    return m_NameTemplate;
}

template <class TField> void TCRVNamedObject::StoreNameText(TField& Field, const QString& Text)
{
    // The untrimmed text is compared, so "A " on "A" fires the events and leaves "A".
    if (Field == Text)
        return;
    Field = TrimControl(Text);
    NoteNameWrite();
    DoNameChange();
    DoChange();
}

void TCRVNamedObject::NoteNameWrite() const
{
    if (UsesNameTemplate.m_Listed)
        g_NameWrites.fetch_add(1, std::memory_order_relaxed);
}

void TCRVNamedObject::SetName(const QString& Text)
{
    StoreNameText(m_Name, Text);
}

void TCRVNamedObject::SetNameTemplate(const QString& Text)
{
    StoreNameText(m_NameTemplate, Text);
}

QString TCRVNamedObject::GetName() const
{
    return UsesNameTemplate ? GetNameFromTemplate() : m_Name;
}

void TCRVNamedObject::SetID(qint32 Value)
{
    m_ID = Value;
}

void TCRVNamedObject::ReportMessage(TCRVMessageKind Kind, const QString& Text,
                                    const TCRVMessageEvent& Handler)
{
    if (Handler)
        Handler(this, Kind, this, Text);
    else if (Kind == mkError)
        throw ECRVError(Text);
}

namespace {

bool IsExtraPropertyName(const QString& Name)
{
    return Name.startsWith("ep_"_L1, Qt::CaseSensitive);
}

} // namespace

QString TCRVNamedObject::GetPropertyValue(const QString& PropertyName) const
{
    const QString& p = PropertyName;
    if (SameText(p, "ObjectName"_L1))
        return GetName();
    if (SameText(p, "NameTemplate"_L1))
        return m_NameTemplate;
    if (SameText(p, "PosNR"_L1))
        return QString::number(PosNr);
    if (SameText(p, "ID"_L1))
        return QString::number(m_ID);
    if (SameText(p, "ToDo"_L1))
        return ToDo;
    if (SameText(p, "Labels"_L1))
        return Labels.Get().join(QLatin1Char(','));
    if (SameText(p, "Marked"_L1))
        return BoolToYesNo(Marked);
    if (SameText(p, "Selected"_L1))
        return BoolToYesNo(Selected);
    if (IsExtraPropertyName(p))
        return ExtraProperties.GetValue(p);
    return QString();
}

void TCRVNamedObject::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    const QString& p = PropertyName;
    if (SameText(p, "ObjectName"_L1)) {
        SetName(Text);
    } else if (SameText(p, "NameTemplate"_L1)) {
        SetNameTemplate(Text);
    } else if (SameText(p, "PosNR"_L1)) {
        PosNr = StrToIntStrict(Text);
    } else if (SameText(p, "ID"_L1)) {
        SetID(StrToIntStrict(Text));
    } else if (SameText(p, "ToDo"_L1)) {
        ToDo = Text;
    } else if (SameText(p, "Labels"_L1)) {
        Labels.clear();
        QStringList parts;
        SplitString(Text, parts, QStringLiteral(","));
        for (QString& part : parts)
            Labels.Edit().append(part.remove(QLatin1Char('[')).remove(QLatin1Char(']')));
    } else if (SameText(p, "Marked"_L1)) {
        Marked = YesNoToBool(Text);
    } else if (SameText(p, "Selected"_L1)) {
        Selected = YesNoToBool(Text);
    } else if (IsExtraPropertyName(p)) {
        ExtraProperties.SetValue(p, Text);
    }
}

quint8 TCRVNamedObject::GetPropertySupport(const QString& PropertyName) const
{
    return psApplies;
}

void TCRVNamedObject::ValidateName(const QString& PropertyName, const QString& Text) {}

QString TCRVNamedObject::GetQualifiedName() const
{
    return GetName();
}

void TCRVNamedObject::FillDescription(QStringList& Lines) const {}

void TCRVNamedObject::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    m_Name = Source.m_Name;
    m_NameTemplate = Source.m_NameTemplate;
    NoteNameWrite();
    PosNr = Source.PosNr;
    Deleting = Source.Deleting;
    LoadedID = Source.LoadedID;
    OnMainDiagram = Source.OnMainDiagram;
    m_ID = Source.m_ID;
    ToDo = Source.ToDo;
    Marked = Source.Marked;
    Selected = Source.Selected;
    ExtraProperties.Assign(Source.ExtraProperties);
    Labels = Source.Labels;
    if (CopyControls)
        Controls = Source.Controls;
    else
        Controls.clear();
    AOID = Source.AOID;
    NeedsParentConnection = Source.NeedsParentConnection;
    NeedsChildConnection = Source.NeedsChildConnection;
}

bool TCRVNamedObject::CheckObject(bool Flag, const TCRVMessageEvent& Handler)
{
    return true;
}

void TCRVNamedObject::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TCRVNamedObject::DoNameChange()
{
    if (OnNameChange)
        OnNameChange(this);
}

void TCRVNamedObject::LoadFromXML(const QString& Text)
{
    ReadXML(Text);
    DoChange();
}

bool TCRVNamedObject::CanDelete() const
{
    return true;
}

QString TCRVNamedObject::WriteXMLElement(const QString& Tag) const
{
    return MakeXMLBlock(XMLElementTag(Tag), WriteXML());
}

void TCRVNamedObject::AppendXMLElementTo(QString& XML, const QString& Tag) const
{
    // Written in place: no text of its own for each object and each of its parts.
    const QString tag = XMLElementTag(Tag);
    AppendXMLBlockStart(XML, tag);
    AppendXMLContent(XML);
    AppendXMLBlockEnd(XML, tag);
}

QString TCRVNamedObject::XMLElementTag(const QString& Tag) const
{
    return Tag;
}

QString TCRVNamedObject::WriteXML() const
{
    QString xml;
    // Enough for most objects' own elements, so the buffer grows seldom.
    xml.reserve(512);
    AppendXMLContent(xml);
    return xml;
}

void TCRVNamedObject::AppendXMLContent(QString& xml) const
{
    AppendXMLElement(xml, QStringLiteral("NAME"), GetName());
    if (UsesNameTemplate)
        AppendXMLElement(xml, QStringLiteral("NAMETEMPLATE"), m_NameTemplate.Get());
    AppendXMLElement(xml, QStringLiteral("ID"), m_ID);
    if (!ToDo.isEmpty())
        AppendXMLElement(xml, QStringLiteral("TODO"), ToDo.Get());
    if (AOID != -1)
        AppendXMLElement(xml, QStringLiteral("AOID"), AOID);
    AppendXMLElement(xml, QStringLiteral("POSNR"), PosNr);
    if (ExtraProperties.Count() > 0 && !TrimControl(ExtraProperties.GetText()).isEmpty())
        xml += ExtraProperties.GetXML(QStringLiteral("EXTRAPROPS"));
    if (!Labels.isEmpty())
        AppendXMLElement(xml, QStringLiteral("LABELS"), StringListText(Labels));
}

bool TCRVNamedObject::ReadXML(const QString& Text)
{
    const TCRVOwnXMLElements own(Text);
    SetName(own.Value(QStringLiteral("NAME"), QString()));
    m_NameTemplate = own.Value(QStringLiteral("NAMETEMPLATE"), QString());
    int id = 1;
    if (!TryStrToIntStrict(own.RawView(QStringLiteral("ID"), QStringLiteral("1")), id))
        id = 1;
    if (id < -1 || id > kMaxReadCounter) // the message only when it is needed
        id = ClampReadValue(id, -1, kMaxReadCounter, QStringLiteral("The id of \"%1\"").arg(m_Name));
    LoadedID = id;
    SetID(id);
    ToDo = own.Value(QStringLiteral("TODO"), QString());
    int aoid = -1;
    if (!TryStrToIntStrict(own.RawView(QStringLiteral("AOID"), QStringLiteral("-1")), aoid))
        aoid = -1;
    AOID = aoid;
    PosNr = StrToIntStrict(own.Value(QStringLiteral("POSNR"), QStringLiteral("0")));
    ExtraProperties.ReadFromXML(own.Raw(QStringLiteral("EXTRAPROPS"), QString()));
    Labels = TextToStringList(own.Value(QStringLiteral("LABELS"), QString()));
    return true;
}

bool TCRVNamedObject::GetConnectionEnds(qint32& ParentObjectID, qint32& ChildObjectID) const
{
    return false;
}

int CompareObjectsByName(const TCRVNamedObject* A, const TCRVNamedObject* B)
{
    return AsciiUpper(A->GetName()).compare(AsciiUpper(B->GetName()), Qt::CaseSensitive);
}

bool ContainsAnyChar(const QString& Text, const QString& Chars)
{
    for (const QChar c : Chars)
        if (Text.contains(c))
            return true;
    return false;
}

// ---- TCRVNamedObjectsList::TNameIndex

// The folded names of a list's items and how many items bear each. Every use first compares
// the entries with the items, so a name written by any means is seen: a stored name is the
// same while it shares the buffer of the entry's copy (which keeps that buffer from being
// reused); a name made from other fields is made and folded anew.
struct TCRVNamedObjectsList::TNameIndex
{
    struct TEntry
    {
        const TCRVNamedObject* Item = nullptr;
        QString Stored; // the field the name was seen to be, while it is that text
        bool IsStored = false;
        bool FromTemplate = false; // Stored is a name template without placeholders
        QString Folded;
    };
    // Counters From..To-1 of a base were all taken by other items.
    struct TTakenRun
    {
        int From = 0;
        int To = 0;
    };
    // The index counts as current while a search runs: nothing changes names meanwhile.
    class TCurrentScope
    {
    public:
        explicit TCurrentScope(TNameIndex& Names) : m_Names(Names) { m_Names.Current = true; }
        ~TCurrentScope() { m_Names.Current = false; }
        TCurrentScope(const TCurrentScope&) = delete;
        TCurrentScope& operator=(const TCurrentScope&) = delete;

    private:
        TNameIndex& m_Names;
    };

    std::vector<TEntry> Entries; // in the order of the items
    QHash<QString, int> Counts;
    QHash<QString, TTakenRun> TakenRuns; // by folded base; forgotten when a name is given up
    bool Current = false;
    std::vector<size_t> Made; // the entries whose names are made from other fields
    // What the entries were brought up to date with; an owning list's items change their
    // stored names only with a name write.
    quint64 SeenWrites = 0;
    quint64 SeenRevision = 0;
    bool Seen = false;

    static bool SameBuffer(const QString& A, const QString& B)
    {
        return A.size() == B.size() && (A.isEmpty() || A.constData() == B.constData());
    }

    void Release(const QString& Folded)
    {
        const auto it = Counts.find(Folded);
        if (--it.value() == 0) {
            Counts.erase(it);
            TakenRuns.clear();
        }
    }

    // Brings entry I up to date with Item. A name that is the text of a field (the stored name,
    // or a name template without placeholders, which expands to itself) is the same while that
    // field's buffer is; a template's item is still asked every time whether it answers the
    // template, what the target enables may change.
    void Set(size_t I, const TCRVNamedObject* Item)
    {
        TEntry& e = Entries[I];
        const bool stored = Item->NameIsStored();
        const bool expansion = !stored && Item->NameIsTemplateExpansion();
        const QString& source = stored ? Item->Name() : Item->NameTemplate();
        if (e.Item == Item && e.IsStored && (stored || (expansion && e.FromTemplate)) &&
            SameBuffer(e.Stored, source)) {
            if (!stored)
                Made.push_back(I);
            return;
        }
        const bool verbatim = expansion && !source.contains(u'%');
        const QString name = Item->GetName();
        QString folded = AsciiUpper(name);
        if (e.Item == nullptr || e.Folded != folded) {
            if (e.Item != nullptr)
                Release(e.Folded);
            ++Counts[folded];
            e.Folded = std::move(folded);
        }
        e.Item = Item;
        e.IsStored = (stored || verbatim) && SameBuffer(name, source);
        e.FromTemplate = e.IsStored && !stored;
        e.Stored = e.IsStored ? source : QString();
        if (!stored || !e.IsStored)
            Made.push_back(I);
    }

    // Every entry compared with its item.
    void Update(const QList<TCRVNamedObject*>& Items)
    {
        const size_t n = size_t(Items.size());
        while (Entries.size() > n) {
            Release(Entries.back().Folded);
            Entries.pop_back();
        }
        Entries.resize(n);
        Made.clear();
        for (size_t i = 0; i < n; ++i)
            Set(i, Items[qsizetype(i)]);
    }

    // The names made from other fields made anew; the stored ones stand.
    void UpdateMade(const QList<TCRVNamedObject*>& Items)
    {
        std::vector<size_t> made;
        made.swap(Made);
        for (size_t i : made)
            Set(i, Items[qsizetype(i)]);
    }

    // Whether an item other than Ignore bears the folded name.
    bool TakenByOther(const QString& Folded, const TCRVNamedObject* Ignore) const
    {
        int count = Counts.value(Folded);
        if (count > 0 && Ignore != nullptr)
            for (const TEntry& e : Entries)
                if (e.Item == Ignore && e.Folded == Folded)
                    --count;
        return count > 0;
    }
};

// ---- TCRVNamedObjectsList

namespace {

std::atomic<quint64> g_ListSerials{0};

} // namespace

TCRVNamedObjectsList::TCRVNamedObjectsList(bool OwnsObjects)
    : m_OwnsObjects(OwnsObjects), m_Serial(g_ListSerials.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

TCRVNamedObjectsList::TNameIndex& TCRVNamedObjectsList::CurrentNames() const
{
    if (!m_Names)
        m_Names = std::make_unique<TNameIndex>();
    TNameIndex& names = *m_Names;
    if (names.Current)
        return names;
    if (m_OwnsObjects && names.Seen && names.SeenWrites == NameWrites() && names.SeenRevision == m_Revision)
        names.UpdateMade(m_Items);
    else
        names.Update(m_Items);
    names.Seen = true;
    names.SeenWrites = NameWrites();
    names.SeenRevision = m_Revision;
    return names;
}

TCRVNamedObjectsList::~TCRVNamedObjectsList()
{
    ClearAndFree();
}

int TCRVNamedObjectsList::IndexOf(const TCRVNamedObject* Item) const
{
    return int(m_Items.indexOf(const_cast<TCRVNamedObject*>(Item)));
}

void TCRVNamedObjectsList::Insert(int Index, std::unique_ptr<TCRVNamedObject> Item)
{
    if (!Item)
        return;
    if (!m_OwnsObjects)
        throw ECRVError(QStringLiteral("A list of references cannot own an object."));
    TCRVNamedObject* item = Item.release();
    const int at = qBound(0, Index, Count());
    m_Items.insert(at, item);
    item->UsesNameTemplate.m_Listed = true;
    ++m_Revision;
    // An item with a stored name added at the end of names that were up to date is one more
    // entry; a name made from other fields waits for the next check, the item may not be ready.
    if (m_Names && at == Count() - 1 && item->NameIsStored() && m_Names->Seen &&
        m_Names->SeenWrites == NameWrites() && m_Names->SeenRevision + 1 == m_Revision &&
        m_Names->Entries.size() == size_t(at)) {
        m_Names->Entries.emplace_back();
        m_Names->Set(size_t(at), item);
        m_Names->SeenRevision = m_Revision;
    }
}

void TCRVNamedObjectsList::AddReference(TCRVNamedObject* Item)
{
    if (m_OwnsObjects)
        throw ECRVError(QStringLiteral("An owning list takes its objects with their ownership."));
    if (Item) {
        m_Items.append(Item);
        ++m_Revision;
    }
}

std::unique_ptr<TCRVNamedObject> TCRVNamedObjectsList::Extract(TCRVNamedObject* Item)
{
    // An item is in the list once; deletes take the last items mostly.
    const qsizetype i = m_Items.lastIndexOf(Item);
    if (i < 0)
        return nullptr;
    m_Items.removeAt(i);
    ++m_Revision;
    if (!m_OwnsObjects)
        return nullptr;
    Item->UsesNameTemplate.m_Listed = false;
    return std::unique_ptr<TCRVNamedObject>(Item);
}

void TCRVNamedObjectsList::Delete(int Index)
{
    TCRVNamedObject* item = m_Items.takeAt(Index);
    ++m_Revision;
    if (m_OwnsObjects)
        delete item;
}

std::unique_ptr<TCRVNamedObject> TCRVNamedObjectsList::Replace(int Index,
                                                               std::unique_ptr<TCRVNamedObject> Item)
{
    if (!m_OwnsObjects)
        throw ECRVError(QStringLiteral("A list of references cannot own an object."));
    TCRVNamedObject* old = m_Items.at(Index);
    m_Items[Index] = Item.release();
    m_Items[Index]->UsesNameTemplate.m_Listed = true;
    old->UsesNameTemplate.m_Listed = false;
    ++m_Revision;
    return std::unique_ptr<TCRVNamedObject>(old);
}

void TCRVNamedObjectsList::Exchange(int A, int B)
{
    m_Items.swapItemsAt(A, B);
    ++m_Revision;
}

void TCRVNamedObjectsList::Move(int From, int To)
{
    m_Items.move(From, To);
    ++m_Revision;
}

void TCRVNamedObjectsList::ClearAndFree()
{
    while (!m_Items.isEmpty()) {
        TCRVNamedObject* item = m_Items.takeLast();
        ++m_Revision;
        if (m_OwnsObjects)
            delete item;
    }
    m_Names.reset();
}

TCRVNamedObject* TCRVNamedObjectsList::FindByName(const QString& Text) const
{
    for (TCRVNamedObject* item : m_Items)
        if (SameText(item->GetName(), Text))
            return item;
    return nullptr;
}

int TCRVNamedObjectsList::IndexOfName(const QString& Text) const
{
    return IndexOf(FindByName(Text));
}

bool TCRVNamedObjectsList::NameExists(const QString& Text) const
{
    return FindByName(Text) != nullptr;
}

TCRVNamedObject* TCRVNamedObjectsList::FindByClassAndName(const TCRVNamedObjectClass& Class,
                                                          const QString& Text) const
{
    for (TCRVNamedObject* item : m_Items)
        if (Class.IsInstance(item) && SameText(item->GetName(), Text))
            return item;
    return nullptr;
}

TCRVNamedObject* TCRVNamedObjectsList::FindByID(qint32 Value) const
{
    // Lists are usually sorted by identifier; an unsorted one still finds every object.
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const qint32 id = m_Items[middle]->ID();
        if (id == Value)
            return m_Items[middle];
        if (id < Value)
            low = middle + 1;
        else
            high = middle - 1;
    }
    for (TCRVNamedObject* item : m_Items)
        if (item->ID() == Value)
            return item;
    return nullptr;
}

bool TCRVNamedObjectsList::ContainsID(qint32 Value) const
{
    return FindByID(Value) != nullptr;
}

TCRVNamedObject* TCRVNamedObjectsList::FindByLoadedID(qint32 Value) const
{
    TCRVNamedObject* byID = FindByID(Value);
    if (byID && byID->ID() == byID->LoadedID)
        return byID;
    for (TCRVNamedObject* item : m_Items)
        if (item->LoadedID == Value)
            return item;
    return nullptr;
}

void TCRVNamedObjectsList::ClearLoadedIDs()
{
    for (TCRVNamedObject* item : m_Items)
        item->LoadedID = -1;
}

qint32 TCRVNamedObjectsList::NewID()
{
    return ++LastID;
}

void TCRVNamedObjectsList::RecalcLastID()
{
    LastID = 1;
    for (TCRVNamedObject* item : m_Items)
        LastID = qMax(LastID, item->ID());
}

void TCRVNamedObjectsList::CheckLastID()
{
    for (TCRVNamedObject* item : m_Items)
        if (item->ID() > LastID) {
            RecalcLastID();
            return;
        }
}

bool TCRVNamedObjectsList::IsNameUnique(const QString& Text, const TCRVNamedObject* Ignore) const
{
    if (m_OwnsObjects)
        return !CurrentNames().TakenByOther(AsciiUpper(Text), Ignore);
    // The index of a list of references is brought up to date item by item on every use, so
    // one question is answered by one pass without it.
    for (const TCRVNamedObject* item : m_Items)
        if (item != Ignore && SameText(item->GetName(), Text))
            return false;
    return true;
}

bool TCRVNamedObjectsList::IsIDUnique(qint32 Value, const TCRVNamedObject* Ignore) const
{
    for (TCRVNamedObject* item : m_Items)
        if (item != Ignore && item->ID() == Value)
            return false;
    return true;
}

QString TCRVNamedObjectsList::MakeUniqueName(const QString& Base, bool AlwaysNumber,
                                             const TCRVNamedObject* Ignore) const
{
    // The names are brought up to date once for the whole search; each candidate is then a
    // lookup, and the free one found is still put to the list's own judgement.
    TNameIndex& names = CurrentNames();
    const TNameIndex::TCurrentScope scope(names);
    int counter = AlwaysNumber ? 1 : 0;
    QString text = AlwaysNumber ? Base + QLatin1Char('1') : Base;
    if (IsNameUnique(text, Ignore))
        return text;
    // Without an item to ignore, the counters found taken before are passed over.
    const QString folded = AsciiUpper(Base);
    TNameIndex::TTakenRun run{counter + 1, counter + 1};
    if (Ignore == nullptr) {
        const TNameIndex::TTakenRun known = names.TakenRuns.value(folded, run);
        if (known.From <= run.From && known.To > run.From)
            run = {known.From, known.To};
        counter = run.To - 1;
    }
    bool free = false;
    do {
        ++counter;
        text = Base + QString::number(counter);
        const bool taken = names.TakenByOther(AsciiUpper(text), Ignore);
        if (!taken && !free) {
            free = true;
            run.To = counter;
        }
        if (!taken && IsNameUnique(text, Ignore))
            break;
    } while (true);
    if (Ignore == nullptr)
        names.TakenRuns.insert(folded, run);
    return text;
}

QString TCRVNamedObjectsList::MakeUniqueNameMaxLength(const QString& Base, int MaxLength,
                                                      const TCRVNamedObject* Ignore, bool AlwaysNumber) const
{
    QString text = MakeUniqueName(Base, AlwaysNumber, Ignore);
    if (MaxLength <= 0)
        return text;
    // The base is cut one more character per round, down to one character: a limit shorter
    // than the number the counter needs would otherwise never be met.
    for (int k = 1; text.size() > MaxLength && k < Base.size(); ++k)
        text = MakeUniqueName(Base.left(Base.size() - k), AlwaysNumber, Ignore);
    return text;
}

void TCRVNamedObjectsList::AddNamesTo(QStringList& Strings) const
{
    for (TCRVNamedObject* item : m_Items)
        Strings.append(item->GetName());
}

void TCRVNamedObjectsList::CollectOfClass(const TCRVNamedObjectClass& Class,
                                          QList<TCRVNamedObject*>& Target) const
{
    for (TCRVNamedObject* item : m_Items)
        if (Class.IsInstance(item))
            Target.append(item);
}

int TCRVNamedObjectsList::CountOfClass(const TCRVNamedObjectClass& Class) const
{
    return int(std::count_if(m_Items.begin(), m_Items.end(),
                             [&](TCRVNamedObject* Item) { return Class.IsInstance(Item); }));
}

TCRVNamedObject* TCRVNamedObjectsList::FindFirstOfClass(const TCRVNamedObjectClass& Class) const
{
    return FindNextOfClass(0, Class);
}

TCRVNamedObject* TCRVNamedObjectsList::FindNextOfClass(int Start, const TCRVNamedObjectClass& Class) const
{
    for (int i = qMax(0, Start); i < Count(); ++i)
        if (Class.IsInstance(m_Items[i]))
            return m_Items[i];
    return nullptr;
}

void TCRVNamedObjectsList::SetAllMarked(bool Value)
{
    for (TCRVNamedObject* item : m_Items)
        item->Marked = Value;
}

void TCRVNamedObjectsList::SelectAll()
{
    for (TCRVNamedObject* item : m_Items)
        item->Selected = true;
}

void TCRVNamedObjectsList::DeselectAll()
{
    for (TCRVNamedObject* item : m_Items)
        item->Selected = false;
}

void TCRVNamedObjectsList::CollectSelected(QList<TCRVNamedObject*>& Target) const
{
    for (TCRVNamedObject* item : m_Items)
        if (item->Selected)
            Target.append(item);
}

int TCRVNamedObjectsList::SelectedCount() const
{
    return int(
        std::count_if(m_Items.begin(), m_Items.end(), [](TCRVNamedObject* Item) { return Item->Selected; }));
}

void TCRVNamedObjectsList::SortByName()
{
    ++m_Revision;
    std::sort(m_Items.begin(), m_Items.end(),
              [](TCRVNamedObject* A, TCRVNamedObject* B) { return CompareObjectsByName(A, B) < 0; });
}

void TCRVNamedObjectsList::SortByNameSelection()
{
    ++m_Revision;
    for (int i = 0; i < Count(); ++i) {
        int candidate = i;
        for (int j = i + 1; j < Count(); ++j)
            if (CompareObjectsByName(m_Items[j], m_Items[candidate]) <= 0)
                candidate = j;
        m_Items.swapItemsAt(i, candidate);
    }
}

namespace {

template <typename TKey> void SelectionSortAscending(QList<TCRVNamedObject*>& Items, TKey Key)
{
    // Distinct keys leave the selection sort nothing to choose, so a sort gives its order.
    const auto less = [&](const TCRVNamedObject* A, const TCRVNamedObject* B) { return Key(A) < Key(B); };
    if (std::is_sorted(Items.cbegin(), Items.cend(), less))
        return;
    QList<TCRVNamedObject*> sorted = Items;
    std::sort(sorted.begin(), sorted.end(), less);
    if (std::adjacent_find(sorted.cbegin(), sorted.cend(), [&](const TCRVNamedObject* A, const TCRVNamedObject* B) {
            return !less(A, B);
        }) == sorted.cend()) {
        Items = sorted;
        return;
    }
    for (qsizetype i = 0; i < Items.size(); ++i) {
        qsizetype candidate = i;
        for (qsizetype j = i + 1; j < Items.size(); ++j)
            if (Key(Items[j]) < Key(Items[candidate]))
                candidate = j;
        Items.swapItemsAt(i, candidate);
    }
}

} // namespace

void TCRVNamedObjectsList::SortByID()
{
    ++m_Revision;
    SelectionSortAscending(m_Items, [](const TCRVNamedObject* Item) { return Item->ID(); });
}

void TCRVNamedObjectsList::SortByPosNr()
{
    ++m_Revision;
    SelectionSortAscending(m_Items, [](const TCRVNamedObject* Item) { return Item->PosNr; });
}

QString TCRVNamedObjectsList::WriteClassXML(const TCRVNamedObjectClass& Class, const QString& Tag) const
{
    QString xml;
    AppendClassXML(xml, Class, Tag);
    return xml;
}

void TCRVNamedObjectsList::AppendClassXML(QString& XML, const TCRVNamedObjectClass& Class, const QString& Tag) const
{
    AppendXMLBlockStart(XML, Tag);
    for (TCRVNamedObject* item : m_Items)
        if (Class.IsInstance(item))
            item->AppendXMLElementTo(XML, QString());
    AppendXMLBlockEnd(XML, Tag);
}

bool IsNameInDoubleQuotes(const QString& Name)
{
    return Name.size() >= 2 && Name.front() == u'"' && Name.back() == u'"';
}

QString NameInNamingCase(int Mode, const QString& Name)
{
    return IsNameInDoubleQuotes(Name) ? Name : ApplyNamingCase(Mode, Name);
}

QString NameOutsideNamingCase(int Mode, const QString& Name)
{
    if (IsNameInDoubleQuotes(Name) || ApplyNamingCase(Mode, Name) == Name)
        return Name;
    return u'"' + Name + u'"';
}

QString NameAsCompared(int Mode, const QString& Name)
{
    const QString bare = IsNameInDoubleQuotes(Name) ? Name.mid(1, Name.size() - 2) : Name;
    if (Mode == ncMixedCase)
        return AsciiUpper(bare);
    return IsNameInDoubleQuotes(Name) ? bare : ApplyNamingCase(Mode, Name);
}

void TCRVNamedObjectsList::ChangeNameCase(int Mode)
{
    if (Mode == ncMixedCase)
        return;
    for (TCRVNamedObject* item : m_Items) {
        item->SetName(NameInNamingCase(Mode, item->GetName()));
        item->SetNameTemplate(NameInNamingCase(Mode, item->NameTemplate()));
    }
}

namespace {

bool IsConnectionEnd(const TCRVNamedObject* Item, qint32 ID, bool AtParent, bool AtChild)
{
    qint32 parent = -1;
    qint32 child = -1;
    return Item->GetConnectionEnds(parent, child) && ((AtParent && parent == ID) || (AtChild && child == ID));
}

// The first object of Items, other than Except and not being deleted, that Test picks.
template <typename TTest>
TCRVNamedObject* FirstToDelete(const QList<TCRVNamedObject*>& Items, const TCRVNamedObject* Except,
                               TTest Test)
{
    for (TCRVNamedObject* item : Items)
        if (item != Except && !item->Deleting && Test(item))
            return item;
    return nullptr;
}

// Whether some connection of Items has ID at the given end.
bool HasConnectionAt(const QList<TCRVNamedObject*>& Items, qint32 ID, bool AtParent)
{
    for (const TCRVNamedObject* item : Items)
        if (IsConnectionEnd(item, ID, AtParent, !AtParent))
            return true;
    return false;
}

// While a list deletes all its items: how many items of the list end a connection at an ID,
// carry an AOID, or need a connection, as they were when it was built. A count of 0 means
// the pass for it would find nothing. Only the list's own deletions keep it in step; any
// other change of the list leaves it unused.
struct TDeleteAllCounts
{
    struct TItem
    {
        qint32 Parent = 0, Child = 0, AOID = -1;
        bool Connection = false, NeedsConnection = false;
    };
    const TCRVNamedObjectsList* List = nullptr;
    quint64 Revision = 0;
    QHash<const TCRVNamedObject*, TItem> Items;
    QHash<qint32, int> Ends, AOIDs;
    int NeedsConnection = 0;

    void Forget(const TCRVNamedObject* Item)
    {
        const auto it = Items.constFind(Item);
        if (it == Items.cend())
            return;
        if (it->Connection) {
            --Ends[it->Parent];
            --Ends[it->Child];
        }
        --AOIDs[it->AOID];
        NeedsConnection -= it->NeedsConnection ? 1 : 0;
        Items.erase(it);
    }
};

thread_local TDeleteAllCounts* ActiveDeleteAllCounts = nullptr;

} // namespace

void TCRVNamedObjectsList::DeleteObject(TCRVNamedObject* Item)
{
    if (!Item)
        return;
    Item->Deleting = true;
    const qint32 id = Item->ID();
    const auto counts = [this]() -> TDeleteAllCounts* {
        TDeleteAllCounts* c = ActiveDeleteAllCounts;
        return c && c->List == this && c->Revision == m_Revision ? c : nullptr;
    };

    // Connections that end at the item. One that is being deleted already is left to the delete
    // that runs for it, so connections that end at each other cannot recurse for ever.
    if (const TDeleteAllCounts* n = counts(); !n || n->Ends.value(id) > 0)
        while (TCRVNamedObject* c = FirstToDelete(
                   m_Items, Item, [&](TCRVNamedObject* X) { return IsConnectionEnd(X, id, true, true); }))
            DeleteObject(c);

    TDeleteAllCounts* before = counts();
    const std::unique_ptr<TCRVNamedObject> owned = Extract(Item);
    if (before) {
        before->Forget(Item);
        before->Revision = m_Revision;
    }
    ObjectRemoved(Item);

    if (const TDeleteAllCounts* n = counts(); !n || n->AOIDs.value(id) > 0)
        while (TCRVNamedObject* a =
                   FirstToDelete(m_Items, Item, [&](TCRVNamedObject* X) { return X->AOID == id; }))
            DeleteObject(a);
    if (const TDeleteAllCounts* n = counts(); !n || n->NeedsConnection > 0) {
        while (TCRVNamedObject* o = FirstToDelete(m_Items, Item, [&](TCRVNamedObject* X) {
                   return X->NeedsParentConnection && !HasConnectionAt(m_Items, X->ID(), true);
               }))
            DeleteObject(o);
        while (TCRVNamedObject* o = FirstToDelete(m_Items, Item, [&](TCRVNamedObject* X) {
                   return X->NeedsChildConnection && !HasConnectionAt(m_Items, X->ID(), false);
               }))
            DeleteObject(o);
    }
    // An item this list owned is freed here; one it only referred to stays with its owner.
}

void TCRVNamedObjectsList::DeleteAllFromLast()
{
    TDeleteAllCounts counts;
    counts.List = this;
    counts.Revision = m_Revision;
    counts.Items.reserve(Count());
    for (const TCRVNamedObject* item : m_Items) {
        TDeleteAllCounts::TItem& c = counts.Items[item];
        c.Connection = item->GetConnectionEnds(c.Parent, c.Child);
        if (c.Connection) {
            ++counts.Ends[c.Parent];
            ++counts.Ends[c.Child];
        }
        c.AOID = item->AOID;
        ++counts.AOIDs[c.AOID];
        c.NeedsConnection = item->NeedsParentConnection || item->NeedsChildConnection;
        counts.NeedsConnection += c.NeedsConnection ? 1 : 0;
    }
    TDeleteAllCounts* outer = std::exchange(ActiveDeleteAllCounts, &counts);
    const auto restore = qScopeGuard([outer] { ActiveDeleteAllCounts = outer; });
    while (Count() > 0)
        DeleteObject(GetItem(Count() - 1));
}

bool TCRVNamedObjectsList::DeleteByID(qint32 Value)
{
    TCRVNamedObject* item = FindByID(Value);
    if (!item)
        return false;
    DeleteObject(item);
    return true;
}

void TCRVNamedObjectsList::ObjectRemoved(TCRVNamedObject* Item)
{
    if (OnObjectRemoved)
        OnObjectRemoved(Item);
}
