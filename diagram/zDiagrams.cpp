#include "diagram/zDiagrams.h"

#include "diagram/dgConnectors.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zCodeObjects.h"
#include "model/zDiagramObjects.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "foundation/zXMLUtils.h"

#include <QSet>

#include <algorithm>

TCRVDiagrams* ActiveProjectDiagrams = nullptr;

int GetActiveDiagramMouseDownX()
{
    return ActiveProjectDiagrams && ActiveProjectDiagrams->ActiveDiagram
               ? ActiveProjectDiagrams->ActiveDiagram->MouseDownPoint.x()
               : 0;
}

int GetActiveDiagramMouseDownY()
{
    return ActiveProjectDiagrams && ActiveProjectDiagrams->ActiveDiagram
               ? ActiveProjectDiagrams->ActiveDiagram->MouseDownPoint.y()
               : 0;
}

TCRVDiagrams::TCRVDiagrams(TCRVProject* Project)
    : Project(Project), DisplayPreferences(std::make_unique<TCRVDisplayPreferences>())
{
}

TCRVDiagrams::~TCRVDiagrams()
{
    if (ActiveProjectDiagrams == this)
        ActiveProjectDiagrams = nullptr;
    while (!m_Items.empty()) {
        TCRVDiagram* d = m_Items.back();
        m_Items.pop_back();
        delete d;
    }
}

int TCRVDiagrams::IndexOf(const TCRVDiagram* Diagram) const
{
    const auto it = std::find(m_Items.begin(), m_Items.end(), Diagram);
    return it == m_Items.end() ? -1 : int(it - m_Items.begin());
}

// ---- Lifecycle and lookup

void TCRVDiagrams::Clear()
{
    while (!m_Items.empty())
        m_Items.back()->Delete();
    DisplayPreferences->Clear();
    DisplayPreferences->SetDefaults();
    LastID = 0;
    SetActiveDiagram(nullptr);
}

TCRVDiagram* TCRVDiagrams::FindByName(const QString& Name) const
{
    for (TCRVDiagram* d : m_Items)
        if (d->Name() == Name)
            return d;
    return nullptr;
}

TCRVDiagram* TCRVDiagrams::FindByID(int ID) const
{
    for (TCRVDiagram* d : m_Items)
        if (d->DiagramID == ID)
            return d;
    return nullptr;
}

void TCRVDiagrams::GetDiagramNames(QStringList& List) const
{
    for (const TCRVDiagram* d : m_Items)
        List.append(d->Name());
}

bool TCRVDiagrams::IsDiagramNameUnique(const QString& Name, const TCRVDiagram* Except) const
{
    const QString upper = Name.toUpper();
    for (const TCRVDiagram* d : m_Items)
        if (d != Except && d->Name().toUpper() == upper)
            return false;
    return true;
}

QString TCRVDiagrams::MakeUniqueDiagramName(const QString& Base, bool AlwaysNumber) const
{
    int number = AlwaysNumber ? 1 : 0;
    QString name = AlwaysNumber ? Base + QLatin1Char('1') : Base;
    while (!IsDiagramNameUnique(name, nullptr))
        name = Base + QString::number(++number);
    return name;
}

bool TCRVDiagrams::IsDiagramIDFree(int ID, const TCRVDiagram* Except) const
{
    for (const TCRVDiagram* d : m_Items)
        if (d != Except && d->DiagramID == ID)
            return false;
    return true;
}

int TCRVDiagrams::NextDiagramID()
{
    return ++LastID;
}

TCRVDiagram* TCRVDiagrams::GetMainDiagram() const
{
    for (TCRVDiagram* d : m_Items)
        if (d->IsMainDiagram)
            return d;
    return nullptr;
}

// ---- Diagrams

void TCRVDiagrams::HookDiagram(TCRVDiagram* Diagram)
{
    Diagram->OnRenamed = [this](TCRVDiagram* D, const QString& NewName, const QString& OldName) {
        if (OnDiagramRenamed)
            OnDiagramRenamed(D, NewName, OldName);
    };
    Diagram->OnDelete = [this](TCRVDiagram* D) { DiagramDeleting(D); };
    Diagram->OnObjectChange = [this](TDGObject* O) {
        if (OnObjectChange)
            OnObjectChange(O);
    };
    Diagram->OnQueryAttributeHidden = [this](TCRVDiagram* D, TCRVAttribute* A, bool& Hidden) {
        if (OnQueryAttributeHidden)
            OnQueryAttributeHidden(D, A, Hidden);
    };
}

TCRVDiagram* TCRVDiagrams::AddDiagram()
{
    auto* diagram = new TCRVDiagram();
    diagram->DisplayPreferences = DisplayPreferences.get();
    diagram->SetName(MakeUniqueDiagramName(QStringLiteral("Diagram_"), true));
    HookDiagram(diagram);
    diagram->DiagramID = NextDiagramID();
    diagram->Owner = this;
    m_Items.push_back(diagram);
    if (OnDiagramAdded)
        OnDiagramAdded(diagram);
    SetActiveDiagram(diagram);
    return diagram;
}

TCRVDiagram* TCRVDiagrams::AddMainDiagram()
{
    TCRVDiagram* diagram = AddDiagram();
    diagram->SetName(QStringLiteral("Main Diagram"));
    diagram->IsMainDiagram = true;
    SetActiveDiagram(diagram);
    return diagram;
}

TCRVDiagram* TCRVDiagrams::AddTemporaryDiagram()
{
    auto* diagram = new TCRVDiagram();
    diagram->DisplayPreferences = DisplayPreferences.get();
    diagram->SetName(QStringLiteral("tmpdiagram"));
    diagram->DiagramID = -1;
    diagram->Owner = this;
    m_Items.push_back(diagram);
    return diagram;
}

void TCRVDiagrams::SetActiveDiagram(TCRVDiagram* Diagram)
{
    PreviousActiveDiagram = ActiveDiagram;
    if (ActiveDiagram) {
        ActiveDiagram->SetCursor(Qt::ArrowCursor);
        ActiveDiagram->SetInsertMode(false);
        ActiveDiagram->SetConnectMode(false);
    }
    ActiveDiagram = Diagram;
    if (OnActiveDiagramChanged)
        OnActiveDiagramChanged(Diagram);
}

void TCRVDiagrams::RemoveDiagram(TCRVDiagram* Diagram)
{
    const int index = IndexOf(Diagram);
    if (index >= 0)
        m_Items.erase(m_Items.begin() + index);
    if (ActiveDiagram == Diagram)
        ActiveDiagram = nullptr;
    if (PreviousActiveDiagram == Diagram)
        PreviousActiveDiagram = nullptr;
    Diagram->Owner = nullptr;
}

void TCRVDiagrams::DiagramDeleting(TCRVDiagram* Diagram)
{
    if (Diagram == ActiveDiagram) {
        TCRVDiagram* main = GetMainDiagram();
        SetActiveDiagram(main == Diagram ? nullptr : main);
    }
    if (Diagram == PreviousActiveDiagram)
        PreviousActiveDiagram = nullptr;
    if (OnDiagramDeleted)
        OnDiagramDeleted(Diagram);
}

// ---- Controls of model objects

TDGObject* TCRVDiagrams::AddObjectToDiagram(TCRVNamedObject* Object, TCRVDiagram* Diagram)
{
    if (!Diagram || !Object || Diagram->ContainsObjectID(ModelObjectID(Object)))
        return nullptr;
    return Diagram->AddControlForObject(Object);
}

TDGObject* TCRVDiagrams::CopyControlToDiagram(TDGObject* Control, TCRVDiagram* Diagram)
{
    if (!Control || !Diagram || !Control->ModelObject() || Diagram->ContainsObjectID(Control->GetObjectID()))
        return nullptr;
    QString element;
    Control->GetXMLElement(element);
    TDGObject* copy = Diagram->AddControlForObject(Control->ModelObject());
    if (!copy)
        return nullptr;
    copy->ReadXMLTags(element);
    copy->Changed();
    return copy;
}

void TCRVDiagrams::CopyControlsToDiagram(const std::vector<TDGObject*>& List, TCRVDiagram* Diagram)
{
    for (TDGObject* control : List)
        CopyControlToDiagram(control, Diagram);
}

void TCRVDiagrams::CopyControlToMainDiagram(TDGObject* Control)
{
    if (!Control || !DataDictionary)
        return;
    TCRVNamedObject* object = DataDictionary->FindByID(Control->GetObjectID());
    if (!object || !object->OnMainDiagram)
        return;
    TDGObject* copy = CopyControlToDiagram(Control, GetMainDiagram());
    if (!copy)
        return;
    // The copy on the main diagram counts as the object's first occurrence.
    object->Controls.Edit().removeOne(copy);
    object->Controls.Edit().prepend(copy);
}

void TCRVDiagrams::SynchronizeWithMainDiagram()
{
    TCRVDiagram* main = GetMainDiagram();
    if (!main || !DataDictionary)
        return;
    auto isConnection = [](const TCRVNamedObject* O) {
        qint32 parent = 0, child = 0;
        return O->GetConnectionEnds(parent, child);
    };
    auto shown = [&](TCRVNamedObject* O) {
        return FastDynamicCast<TCRVEntity>(O) || dynamic_cast<TCRVSubCategory*>(O) || isConnection(O);
    };
    // Shapes before connections, so a connector copied to the main diagram finds both its ends.
    for (int pass = 0; pass < 2; ++pass)
        for (TCRVNamedObject* object : DataDictionary->Items()) {
            if (!shown(object) || (pass == 0) == isConnection(object))
                continue;
            const int id = ModelObjectID(object);
            for (TCRVDiagram* d : m_Items) {
                if (main->ContainsObjectID(id))
                    break;
                if (d != main)
                    if (TDGObject* control = d->FindControlByObjectID(id))
                        CopyControlToMainDiagram(control);
            }
        }

    for (TCRVDiagram* d : m_Items) {
        if (d == main)
            continue;
        for (TCRVNamedObject* connection : DataDictionary->Items()) {
            qint32 parent = 0, child = 0;
            if (!connection->GetConnectionEnds(parent, child))
                continue;
            const bool bothEnds = d->ContainsObjectID(parent) && d->ContainsObjectID(child);
            TDGObject* connector = d->FindControlByObjectID(connection->ID());
            if (connector && !bothEnds)
                connector->Delete();
            else if (!connector && bothEnds)
                if (TDGObject* onMain = main->FindControlByObjectID(connection->ID()))
                    CopyControlsToDiagram({onMain}, d);
        }
    }
}

// ---- Folders

QStringList TCRVDiagrams::FolderItems(const QString& Name) const
{
    QStringList items;
    SplitString(Folders.GetValue(Name), items, QStringLiteral(","));
    return items;
}

void TCRVDiagrams::SetFolderItems(const QString& Name, const QStringList& Items)
{
    Folders.SetValue(Name, JoinStrings(Items, QStringLiteral(",")));
}

namespace {

// The folders are stored as one "name=ids;name=ids" line, which has no escapes: a name holding
// either separator would come back as other folders.
void CheckFolderName(const QString& Name)
{
    if (Name.contains(QLatin1Char(';')) || Name.contains(QLatin1Char('=')))
        throw ECRVError(QStringLiteral("A folder name may not contain \";\" or \"=\"."));
}

} // namespace

void TCRVDiagrams::AddFolder(const QString& Name)
{
    CheckFolderName(Name);
    if (Folders.IndexOfName(Name) < 0)
        Folders.SetValue(Name, QString());
}

void TCRVDiagrams::DeleteFolder(const QString& Name)
{
    Folders.Delete(Name);
}

void TCRVDiagrams::RenameFolder(const QString& OldName, const QString& NewName)
{
    if (TrimControl(NewName).isEmpty())
        throw ECRVError(QStringLiteral("Name may not be empty."));
    CheckFolderName(NewName);
    if (OldName == NewName)
        return;
    const int index = Folders.IndexOfName(OldName);
    if (index < 0)
        return;
    const int other = Folders.IndexOfName(NewName);
    if (other >= 0 && other != index)
        throw ECRVError(QStringLiteral("Name must be unique."));
    Folders.SetName(index, NewName);
}

bool TCRVDiagrams::IsFolderNameFree(const QString& Name) const
{
    return Folders.IndexOfName(Name) < 0;
}

QString TCRVDiagrams::NewFolderName() const
{
    for (int i = 0;; ++i) {
        const QString name = QStringLiteral("New folder %1").arg(i);
        if (IsFolderNameFree(name))
            return name;
    }
}

void TCRVDiagrams::GetFolderDiagramIDs(const QString& Name, QStringList& List) const
{
    SplitString(TrimControl(Folders.GetValue(Name)), List, QStringLiteral(","));
}

QString TCRVDiagrams::FindFolderOfDiagram(int ID) const
{
    const QString id = QString::number(ID);
    for (int i = 0; i < Folders.Count(); ++i)
        if (FolderItems(Folders.GetName(i)).contains(id))
            return Folders.GetName(i);
    return QString();
}

void TCRVDiagrams::AddDiagramToFolder(const QString& Name, int ID, int Position)
{
    QStringList items = FolderItems(Name);
    if (Position < 0 || Position > items.size())
        items.append(QString::number(ID));
    else
        items.insert(Position, QString::number(ID));
    SetFolderItems(Name, items);
}

int TCRVDiagrams::IndexOfDiagramInFolder(const QString& Name, int ID) const
{
    return int(FolderItems(Name).indexOf(QString::number(ID)));
}

void TCRVDiagrams::RemoveDiagramFromFolder(const QString& Name, int ID)
{
    QStringList items = FolderItems(Name);
    if (items.removeOne(QString::number(ID)))
        SetFolderItems(Name, items);
}

void TCRVDiagrams::MoveInTree(TCRVDiagram* Dragged, TCRVDiagram* TargetDiagram, const QString& TargetFolder,
                              const QString& DraggedFolder)
{
    if (Dragged && Dragged == TargetDiagram)
        return;
    if (Dragged) {
        const QString from = FindFolderOfDiagram(Dragged->DiagramID);
        if (!from.isEmpty())
            RemoveDiagramFromFolder(from, Dragged->DiagramID);
        if (TargetDiagram) {
            const QString folder = FindFolderOfDiagram(TargetDiagram->DiagramID);
            if (!folder.isEmpty()) {
                AddDiagramToFolder(folder, Dragged->DiagramID,
                                   IndexOfDiagramInFolder(folder, TargetDiagram->DiagramID));
            } else {
                const int from = IndexOf(Dragged), to = IndexOf(TargetDiagram);
                m_Items.erase(m_Items.begin() + from);
                m_Items.insert(m_Items.begin() + to, Dragged);
            }
        } else if (!TargetFolder.isEmpty()) {
            AddDiagramToFolder(TargetFolder, Dragged->DiagramID, -1);
        }
        return;
    }
    if (DraggedFolder.isEmpty())
        return;
    const int from = Folders.IndexOfName(DraggedFolder);
    if (from < 0)
        return;
    const int to = TargetFolder.isEmpty() ? 0 : Folders.IndexOfName(TargetFolder);
    if (to >= 0)
        Folders.Move(from, to);
}

// ---- Appearance

void TCRVDiagrams::ApplyDisplayPreferences()
{
    // Every shape asks the model for its relationships while it refreshes.
    const TRelationshipLookupScope lookups(DataDictionary);
    const TCRVDisplayPreferences& p = *DisplayPreferences;
    auto intOr = [&p](const char* Key, int Default) {
        int value = 0;
        return TryStrToIntStrict(p.GetValue(QLatin1String(Key)), value) ? value : Default;
    };
    for (TCRVDiagram* d : m_Items) {
        d->SetLandscape(
            SameText(p.GetValue(QStringLiteral("PAPERORIENTATION")), QStringLiteral("LANDSCAPE")));
        d->SetPaperSize(quint8(PaperSizeFromText(p.GetValue(QStringLiteral("PAPERSIZE")))));
        d->SetCustomPaperWidth(intOr("CUSTOMPAPERWIDTH", 212));
        d->SetCustomPaperHeight(intOr("CUSTOMPAPERHEIGHT", 279));
        for (int i = 0; i < d->ControlCount(); ++i)
            d->GetControl(i)->Active = false;
        for (int i = 0; i < d->ConnectorCount(); ++i)
            d->GetConnector(i)->Active = false;
    }
    for (TCRVDiagram* d : m_Items)
        d->ApplyDisplaySettingsToControls();

    TFont nameFont, pkFont, fkFont, attrFont, captionFont;
    FontFromText(p.GetValue(QStringLiteral("EntNameFont")), nameFont);
    FontFromText(p.GetValue(QStringLiteral("EntPKFont")), pkFont);
    FontFromText(p.GetValue(QStringLiteral("EntFKFont")), fkFont);
    FontFromText(p.GetValue(QStringLiteral("EntAttrFont")), attrFont);
    FontFromText(p.GetValue(QStringLiteral("CaptionFont")), captionFont);
    const QString pk = p.GetValue(QStringLiteral("PKIndicator")),
                  fk = p.GetValue(QStringLiteral("FKIndicator")),
                  pf = p.GetValue(QStringLiteral("PFIndicator")),
                  notNull = p.GetValue(QStringLiteral("NotNullIndicator"));
    const bool indicatorLine = ZeroOneToBool(p.GetValue(QStringLiteral("UseIndicatorLine")));
    const bool gradient = ZeroOneToBool(p.GetValue(QStringLiteral("UseGradient")));
    const int bitmaps = StrToIntOrZero(p.GetValue(QStringLiteral("IndicatorBitmaps")));
    const int position = StrToIntOrZero(p.GetValue(QStringLiteral("IndicatorPosition")));
    for (TCRVDiagram* d : m_Items) {
        for (int i = 0; i < d->ControlCount(); ++i) {
            TDGControl* c = d->GetControl(i);
            if (auto e = dynamic_cast<TDGEntityControl*>(c)) {
                e->SetNameFont(nameFont);
                e->SetPKFont(pkFont);
                e->SetFKFont(fkFont);
                e->SetFont(attrFont);
                e->IndicatorBitmaps = quint8(bitmaps);
                e->UseIndicatorLine = indicatorLine;
                e->PKIndicator = pk;
                e->FKIndicator = fk;
                e->PFIndicator = pf;
                e->NotNullIndicator = notNull;
                e->IndicatorPosition = quint8(position);
                e->UseGradient = gradient;
                e->Changed();
            } else if (dynamic_cast<TDGTextAreaControl*>(c) || dynamic_cast<TDGGroupBoxControl*>(c)) {
                c->UseGradient = gradient;
                c->Changed();
            }
        }
        for (int i = 0; i < d->ConnectorCount(); ++i)
            if (auto r = dynamic_cast<TDGRelationshipConnector*>(d->GetConnector(i))) {
                r->SetFont(captionFont);
                r->Changed();
            }
    }
    // Shapes that are never shown stay inactive: a later change of their objects would measure
    // them, which loads the fonts.
    if (!ShapesShown)
        return;
    for (TCRVDiagram* d : m_Items) {
        for (int i = 0; i < d->ControlCount(); ++i)
            d->GetControl(i)->Active = true;
        for (int i = 0; i < d->ConnectorCount(); ++i)
            d->GetConnector(i)->Active = true;
        d->RefreshAllObjects();
    }
}

// ---- The DIAGRAMS block

namespace {

struct ControlBlock
{
    const char* Block;
    std::function<bool(const TDGObject*)> IsOfClass;
};

const ControlBlock ControlBlocks[] = {
    {"ENTITYCONTROLS",
     [](const TDGObject* O) { return dynamic_cast<const TDGEntityControl*>(O) != nullptr; }},
    {"SUBCATEGORYCONTROLS",
     [](const TDGObject* O) { return dynamic_cast<const TDGSubCategoryControl*>(O) != nullptr; }},
    {"TEXTAREACONTROLS",
     [](const TDGObject* O) { return dynamic_cast<const TDGTextAreaControl*>(O) != nullptr; }},
    {"STAMPCONTROLS", [](const TDGObject* O) { return dynamic_cast<const TDGStampControl*>(O) != nullptr; }},
    {"GROUPBOXESCONTROLS",
     [](const TDGObject* O) { return dynamic_cast<const TDGGroupBoxControl*>(O) != nullptr; }},
    {"RELATIONSHIPCONNECTORS",
     [](const TDGObject* O) { return dynamic_cast<const TDGRelationshipConnector*>(O) != nullptr; }},
    {"SUBCATEGORYCONNECTORS",
     [](const TDGObject* O) { return dynamic_cast<const TDGSubCategoryConnector*>(O) != nullptr; }},
};

// The control tags of the object kinds that have one, in kind order.
const char* const ControlTagsInKindOrder[] = {
    "ENTC", "TEXTC", "SUBCATC", "RELC", "GROUPBOXC", "SUBCATEGORYCONNECTOR", "STAMPC", "VIEWC"};

} // namespace

void TCRVDiagrams::WriteXML(QString& Text) const
{
    Text.clear();
    AppendXML(Text);
}

void TCRVDiagrams::AppendXML(QString& Text) const
{
    AppendXMLBlockStart(Text, QStringLiteral("DIAGRAMS"));
    AppendXMLElement(Text, QStringLiteral("LASTID"), QString::number(LastID));
    Text += DisplayPreferences->GetXML(QStringLiteral("DisplayPreferences"));
    AppendXMLElement(Text, QStringLiteral("DIAGRAMFOLDERS"), Folders.GetText());
    for (const TCRVDiagram* d : m_Items) {
        AppendXMLBlockStart(Text, QStringLiteral("DIAGRAM"));
        d->WriteXML(Text);
        AppendXMLBlockEnd(Text, QStringLiteral("DIAGRAM"));
    }
    AppendXMLBlockStart(Text, QStringLiteral("CONTROLS"));
    for (const ControlBlock& block : ControlBlocks) {
        const QString tag = QLatin1String(block.Block);
        AppendXMLBlockStart(Text, tag);
        for (const TCRVDiagram* d : m_Items) {
            for (int i = 0; i < d->ControlCount(); ++i)
                if (block.IsOfClass(d->GetControl(i)))
                    d->GetControl(i)->AppendXMLTo(Text);
            for (int i = 0; i < d->ConnectorCount(); ++i)
                if (block.IsOfClass(d->GetConnector(i)))
                    d->GetConnector(i)->AppendXMLTo(Text);
        }
        AppendXMLBlockEnd(Text, tag);
    }
    AppendXMLBlockEnd(Text, QStringLiteral("CONTROLS"));
    AppendXMLBlockEnd(Text, QStringLiteral("DIAGRAMS"));
}

void TCRVDiagrams::ReadXML(const QString& Text)
{
    // The block's own counter, not the data dictionary's LASTID that precedes it in a version.
    int start = 0;
    QString block;
    ExtractXMLElement(QStringLiteral("DIAGRAMS"), start, Text, block, Text);
    const int storedLastID =
        ClampReadValue(StrToIntStrict(ElementContent(QStringLiteral("LASTID"), block, QStringLiteral("-1"))),
                       -1, kMaxReadCounter, QStringLiteral("The diagrams' LASTID"));
    LastID = storedLastID;
    DisplayPreferences->ReadFromXML(ElementContent(QStringLiteral("DISPLAYPREFERENCES"), block, QString()));
    QString folders;
    int position = 0;
    ReadXMLElement(QStringLiteral("DIAGRAMFOLDERS"), position, block, folders, QString());
    Folders.SetText(folders);
    position = 0;
    for (;;) {
        const int before = position;
        QString element;
        ExtractXMLElement(QStringLiteral("DIAGRAM"), position, block, element, QString());
        if (position == before)
            break;
        TCRVDiagram* diagram = AddDiagram();
        diagram->ReadXML(element);
    }
    // Adding the diagrams drew numbers from the counter; the file's counter stands, raised only
    // when a diagram needs it, so reading and writing again gives the same block.
    LastID = storedLastID;
    int highest = LastID;
    for (const TCRVDiagram* d : m_Items)
        highest = std::max(highest, d->DiagramID);
    if (highest > LastID)
        LastID = std::max(1, highest);
    ReadControlsXML(block, nullptr, false);
    ApplyDisplayPreferences();
}

void TCRVDiagrams::ReadControlsXML(const QString& Text, TCRVDiagram* Diagram, bool Select)
{
    ReadErrors.clear();
    // A tag the text does not hold would cost a search through the whole text.
    QList<QLatin1StringView> tags;
    for (const char* tag : ControlTagsInKindOrder)
        tags.append(QLatin1StringView(tag));
    const QList<bool> present = FindOpeningTags(Text, tags);
    for (qsizetype k = 0; k < tags.size(); ++k) {
        if (!present[k])
            continue;
        const char* tag = ControlTagsInKindOrder[k];
        int position = 0;
        for (;;) {
            const int before = position;
            QString element;
            ExtractXMLElement(QLatin1String(tag), position, Text, element, QString());
            if (position == before)
                break;
            if (OnReadProgress)
                OnReadProgress(this, element.size());
            TDGObject* control = nullptr;
            try {
                const int id =
                    StrToIntOrZero(ElementContent(QStringLiteral("ID"), element, QStringLiteral("0")));
                if (id == 0 || !DataDictionary)
                    continue;
                TCRVNamedObject* object = DataDictionary->FindByLoadedID(id);
                if (!object)
                    continue;
                TCRVDiagram* diagram =
                    Diagram ? Diagram
                            : FindByID(StrToIntOrZero(ElementContent(QStringLiteral("DIAGRAMID"), element,
                                                                     QStringLiteral("-1"))));
                if (!diagram)
                    continue;
                control = AddObjectToDiagram(object, diagram);
                if (!control)
                    continue;
                control->ReadXMLTags(element);
                if (Select) {
                    control->Changed();
                    diagram->Selection->Clear();
                    diagram->Selection->Add(control);
                }
            } catch (const ECRVError& e) {
                // One damaged element must not stop the rest of the diagrams from loading.
                ReadErrors.append(QStringLiteral("%1: %2").arg(QLatin1String(tag), e.Message()));
                if (control)
                    control->Delete();
            }
        }
    }
}
