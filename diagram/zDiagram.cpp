/*
 * Implements one diagram of a project: its start values, the styling of the shapes that show model
 * objects, formatting of the selection and the XML form of its options. AddControlForObject picks
 * a shape class for a model object, styles it from the shared display preferences and links the
 * two. Display switches live as plain members of the diagram, so setting one leaves existing
 * shapes alone until ApplyDisplaySettingsToControls copies them over. ReadXML takes names and IDs
 * in agreement with the owning list, so Owner has to be set before it for them to be kept unique.
 */
#include "diagram/zDiagram.h"

#include "diagram/dgConnectors.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zCodeObjects.h"
#include "model/zDiagramObjects.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "foundation/zXMLUtils.h"

// ---- Display preferences

TCRVDisplayPreferences::TCRVDisplayPreferences()
{
    // A list under construction is empty and has no listeners, so this takes the short path of
    // SetDefaults and copies the shared list.
    SetDefaults();
}

namespace {

void PutDisplayDefaults(TCRVSettingsList& List)
{
    // Every value is text, as in the settings list. Colours are decimal integers because
    // PreferenceColor parses them with StrToIntOrZero; fonts are in the form that FontFromText
    // reads.
    static const char* const defaults[][2] = {
        {"UseIndicatorLine", "0"},
        {"IndicatorBitmaps", "0"},
        {"PKIndicator", "PK"},
        {"FKIndicator", "FK"},
        {"PFIndicator", "PF"},
        {"NotNullIndicator", "*"},
        {"IndicatorPosition", "0"},
        {"UseGradient", "1"},
        {"DefTextAreaColor", "16777215"},
        {"DefEntColor", "16777215"},
        {"DefViewColor", "8377599"},
        {"DefStampColor", "16777215"},
        {"DefGroupBoxColor", "8421504"},
        {"DefTextAreaLineColor", "0"},
        {"DefEntLineColor", "0"},
        {"DefViewLineColor", "0"},
        {"DefStampLineColor", "0"},
        {"DefSubCatLineColor", "0"},
        {"DefConLineColor", "0"},
        {"DefGroupBoxLineColor", "0"},
        {"DefTextAreaTransParent", "0"},
        {"DefStampTransparent", "0"},
        {"DefTextAreaLineWidth", "1"},
        {"DefStampLineWidth", "1"},
        {"DefGroupBoxLineWidth", "0"},
        {"DefTextAreaLineStyle", "0"},
        {"DefStampLineStyle", "0"},
        {"DefGroupBoxLineStyle", "0"},
        {"EntNameFont", "Arial,9,B,0,clNavy,0"},
        {"EntPKFont", "Arial,8,B,0,clWindowText,0"},
        {"EntFKFont", "Arial,8,I,0,clWindowText,0"},
        {"EntAttrFont", "Arial,8,,0,clWindowText,0"},
        {"TextAreaFont", "Arial,8,,0,clWindowText,0"},
        {"GroupBoxFont", "Arial,8,,0,clWindowText,0"},
        {"CaptionFont", "Arial,8,,0,clWindowText,0"},
        {"ViewNameFont", "Arial,9,B,0,clRed,0"},
        {"ViewCodeFont", "Arial,8,,0,clWindowText,0"},
    };
    for (const auto& entry : defaults)
        List.SetValue(QLatin1String(entry[0]), QLatin1String(entry[1]));
}

const TCRVSettingsList& DisplayDefaults()
{
    // The list has the base type on purpose: the constructor of TCRVDisplayPreferences calls
    // SetDefaults, which would come back here while this static is still being initialised. The
    // comma expression below fills the list during the one initialisation of the second static, so
    // later calls only return it.
    static TCRVSettingsList list;
    static const bool filled = (PutDisplayDefaults(list), true);
    (void)filled;
    return list;
}

} // namespace

void TCRVDisplayPreferences::SetDefaults()
{
    // An empty list that nobody listens to ends up as a copy of the defaults: it takes one
    // instead of filling itself setting by setting.
    if (Count() == 0 && OnChange.isEmpty()) {
        Assign(DisplayDefaults());
        return;
    }
    // A list with entries or listeners is filled key by key: values of the keys in the table are
    // overwritten, other keys are not touched.
    PutDisplayDefaults(*this);
}

TCRVDiagramApplicationOptions& DiagramApplicationOptions()
{
    // Created on first use and handed out by mutable reference, so what the program stores here is
    // seen by each later reader.
    static TCRVDiagramApplicationOptions options;
    return options;
}

// ---- Diagram

TCRVDiagram::TCRVDiagram()
{
    // The options are copied once, at construction. A later change of the application options does
    // not reach this diagram's own members through this code.
    const TCRVDiagramApplicationOptions& options = DiagramApplicationOptions();
    AutoSizeEntities = options.AutoSizeEntities;
    Shadows = options.DisplayShadows;
    SetDiagramWidth(13600);
    SetDiagramHeight(11600);
    SetShowGrid(options.DisplayGrid);
    SetShowPageBreaks(options.DisplayPageDividers);
    SetSnapToGrid(options.SnapToGrid);
    SetGridSize(options.GridSize);
    GridColor = options.GridPointColor;
    SetPageWidth(PageWidthUnits());
    SetPageHeight(PageHeightUnits());
}

TCRVDiagram::~TCRVDiagram() = default;

void TCRVDiagram::SetName(const QString& Name)
{
    // Setting the same name again is no rename, so OnRenamed stays silent.
    if (Name == m_Name)
        return;
    // Kept because m_Name is overwritten before the handler runs: a handler that asks for Name()
    // already gets the new one and needs the old one as an argument.
    const QString old = m_Name;
    m_Name = Name;
    if (OnRenamed)
        OnRenamed(this, Name, old);
}

void TCRVDiagram::Delete()
{
    // The handler runs first, while the diagram is still in the owner's list and still has its
    // objects. The base call has to be last, since it frees the diagram and no member may be used
    // afterwards.
    if (OnDelete)
        OnDelete(this);
    if (Owner)
        Owner->RemoveDiagram(this);
    TDGCanvas::Delete();
}

QString TCRVDiagram::Preference(const QString& Key) const
{
    // Without preferences the result is an empty string, which the number helpers below turn into
    // 0, so a diagram can be styled before DisplayPreferences is set.
    return DisplayPreferences ? DisplayPreferences->GetValue(Key) : QString();
}

void TCRVDiagram::PreferenceFont(const QString& Key, TFont& Font) const
{
    FontFromText(Preference(Key), Font);
}

namespace {

TColor PreferenceColor(const TCRVDiagram& D, const QString& Key)
{
    return StrToIntOrZero(D.Preference(Key));
}

int PreferenceInt(const TCRVDiagram& D, const QString& Key)
{
    return StrToIntOrZero(D.Preference(Key));
}

bool PreferenceBool(const TCRVDiagram& D, const QString& Key)
{
    return ZeroOneToBool(D.Preference(Key));
}

// The common styling of text areas, group boxes and stamps from their preference keys.
void StyleBox(TCRVDiagram& D, TDGControl* C, const QString& Kind)
{
    // Kind completes the key names: "Stamp" reads DefStampLineColor, DefStampLineWidth,
    // DefStampColor and DefStampTransparent. UseGradient is one switch for all kinds, entities
    // included.
    C->Pen().SetColor(PreferenceColor(D, QStringLiteral("Def%1LineColor").arg(Kind)));
    C->Pen().SetWidth(PreferenceInt(D, QStringLiteral("Def%1LineWidth").arg(Kind)));
    C->Brush().SetColor(PreferenceColor(D, QStringLiteral("Def%1Color").arg(Kind)));
    C->SetTransparent(PreferenceBool(D, QStringLiteral("Def%1Transparent").arg(Kind)));
    C->UseGradient = PreferenceBool(D, QStringLiteral("UseGradient"));
}

} // namespace

void TCRVDiagram::CopySettingsToEntity(TDGEntityControl* E) const
{
    // Both StyleEntity and ApplyDisplaySettingsToControls go through here, so a new switch added
    // here reaches new and existing entities alike. To survive saving it also needs an element in
    // WriteXML and ReadXML.
    E->DisplayLevel = DisplayLevel;
    E->IndexesToDisplay = IndexesToDisplay;
    E->VisibleAttributes = VisibleAttributes;
    E->ShowPKIndicator = ShowPKIndicator;
    E->ShowFKIndicator = ShowFKIndicator;
    E->ShowNotNullIndicator = ShowNotNullIndicator;
    E->ShowIndexIndicator = ShowIndexIndicator;
    E->EntityCaptionStyle = EntityCaptionStyle;
    E->Notation = Notation;
}

void TCRVDiagram::StyleEntity(TDGEntityControl* E)
{
    // AddControlForObject already holds such a scope on the same control when it calls this
    // method, so the scopes nest.
    TDGInactiveScope inactive(E);
    CopySettingsToEntity(E);
    // A new entity takes size and shadow from the application options, whereas
    // ApplyDisplaySettingsToControls uses the diagram's own AutoSizeEntities and Shadows.
    E->SetAutoSize(DiagramApplicationOptions().AutoSizeEntities);
    E->Shadow = DiagramApplicationOptions().DisplayShadows;
    PreferenceFont(QStringLiteral("EntNameFont"), E->NameFont);
    PreferenceFont(QStringLiteral("EntPKFont"), E->PKFont);
    PreferenceFont(QStringLiteral("EntFKFont"), E->FKFont);
    PreferenceFont(QStringLiteral("EntAttrFont"), E->Font());
    E->IndicatorBitmaps = quint8(PreferenceInt(*this, QStringLiteral("IndicatorBitmaps")));
    E->UseIndicatorLine = PreferenceBool(*this, QStringLiteral("UseIndicatorLine"));
    E->PKIndicator = Preference(QStringLiteral("PKIndicator"));
    E->FKIndicator = Preference(QStringLiteral("FKIndicator"));
    E->PFIndicator = Preference(QStringLiteral("PFIndicator"));
    E->NotNullIndicator = Preference(QStringLiteral("NotNullIndicator"));
    E->IndicatorPosition = quint8(PreferenceInt(*this, QStringLiteral("IndicatorPosition")));
    E->UseGradient = PreferenceBool(*this, QStringLiteral("UseGradient"));
    E->Pen().SetColor(PreferenceColor(*this, QStringLiteral("DefEntLineColor")));
    E->Brush().SetColor(PreferenceColor(*this, QStringLiteral("DefEntColor")));
    // The lambda looks up the diagram's handler at each call, so one assigned after the entity was
    // created still takes effect; with none, Hidden keeps the caller's value. It captures the
    // diagram by pointer, so the diagram has to outlive the entity's use of the callback.
    E->OnQueryAttributeHidden = [this](TCRVAttribute* Attribute, bool& Hidden) {
        if (OnQueryAttributeHidden)
            OnQueryAttributeHidden(this, Attribute, Hidden);
    };
}

TDGObject* TCRVDiagram::AddControlForObject(TCRVNamedObject* Object)
{
    if (!Object)
        return nullptr;
    TDGObject* control = nullptr;
    if (FastDynamicCast<TCRVEntity>(Object))
        control = CreateControl<TDGEntityControl>();
    else if (FastDynamicCast<TCRVRelationship>(Object))
        control = CreateControl<TDGRelationshipConnector>();
    else if (dynamic_cast<TCRVTextArea*>(Object))
        control = CreateControl<TDGTextAreaControl>();
    else if (dynamic_cast<TCRVSubCategory*>(Object))
        control = CreateControl<TDGSubCategoryControl>();
    else if (dynamic_cast<TCRVStamp*>(Object))
        control = CreateControl<TDGStampControl>();
    else if (dynamic_cast<TCRVSubCategoryConnection*>(Object))
        control = CreateControl<TDGSubCategoryConnector>();
    else if (dynamic_cast<TCRVGroupbox*>(Object))
        control = CreateControl<TDGGroupBoxControl>();
    // Kinds without a shape leave here, before the object's Controls list is touched.
    if (!control)
        return nullptr;
    {
        TDGInactiveScope inactive(control);

        if (auto connector = dynamic_cast<TDGConnector*>(control)) {
            // -1 stands for an end the object does not name; such an end is left unset.
            qint32 parent = -1, child = -1;
            Object->GetConnectionEnds(parent, child);
            // The ends are searched among the shapes of this diagram, so the shapes of both ends
            // must have been added before their connector for this lookup to find them.
            if (parent >= 0)
                connector->SetFromControl(dynamic_cast<TDGControl*>(FindControlByObjectID(parent)));
            if (child >= 0)
                connector->SetToControl(dynamic_cast<TDGControl*>(FindControlByObjectID(child)));
            connector->Pen().SetColor(PreferenceColor(*this, QStringLiteral("DefConLineColor")));
            // Reading gives both kinds of connector the caption font; a new one starts with it too.
            PreferenceFont(QStringLiteral("CaptionFont"), connector->Font());
        }
        // A separate test, not a continuation of the one above: a relationship connector gets the
        // general connector styling and then its caption style and notation, a subcategory
        // connector only the former.
        if (auto relationship = dynamic_cast<TDGRelationshipConnector*>(control)) {
            relationship->SetCaptionStyle(CaptionStyle);
            relationship->Notation = Notation;
        } else if (auto subcategory = dynamic_cast<TDGSubCategoryControl*>(control)) {
            subcategory->Pen().SetColor(PreferenceColor(*this, QStringLiteral("DefSubCatLineColor")));
        } else if (auto area = dynamic_cast<TDGTextAreaControl*>(control)) {
            StyleBox(*this, area, QStringLiteral("TextArea"));
            PreferenceFont(QStringLiteral("TextAreaFont"), area->Font());
        } else if (auto box = dynamic_cast<TDGGroupBoxControl*>(control)) {
            StyleBox(*this, box, QStringLiteral("GroupBox"));
            // The preference is free text, so the number is limited to the range of TPenStyle
            // before the cast; a value above psInsideFrame becomes psInsideFrame, a negative one
            // psSolid.
            box->Pen().SetStyle(
                TPenStyle(std::clamp(PreferenceInt(*this, QStringLiteral("DefGroupBoxLineStyle")),
                                     int(psSolid), int(psInsideFrame))));
            PreferenceFont(QStringLiteral("GroupBoxFont"), box->Font());
        } else if (auto stamp = dynamic_cast<TDGStampControl*>(control)) {
            StyleBox(*this, stamp, QStringLiteral("Stamp"));
            // Without the key a stamp keeps a plain default font.
            if (Preference(QStringLiteral("StampFont")).isEmpty())
                stamp->Font().Assign(TFont());
            else
                PreferenceFont(QStringLiteral("StampFont"), stamp->Font());
        } else if (auto entity = dynamic_cast<TDGEntityControl*>(control)) {
            StyleEntity(entity);
        }
        // The link is made in both directions, shape to object and object to shape, after the
        // styling is complete.
        control->SetModelObject(Object);
        Object->Controls.Edit().append(control);
    }
    return control;
}

void TCRVDiagram::ApplyDisplaySettingsToControls()
{
    for (int i = 0; i < ControlCount(); ++i)
        if (auto e = dynamic_cast<TDGEntityControl*>(GetControl(i))) {
            {
                TDGInactiveScope inactive(e);
                CopySettingsToEntity(e);
                e->SetAutoSize(AutoSizeEntities);
                e->Shadow = Shadows;
            }
            // Placed after the inner block so that the inactive scope has ended; all the copied
            // settings are then answered by one Changed call per entity.
            e->Changed();
        }
    for (int i = 0; i < ConnectorCount(); ++i)
        if (auto r = dynamic_cast<TDGRelationshipConnector*>(GetConnector(i))) {
            r->SetCaptionStyle(CaptionStyle);
            r->Notation = Notation;
            r->Changed();
        }
}

void TCRVDiagram::RefreshAllObjects()
{
    // Every entity shape asks the model for the relationships of which it is the child.
    const TRelationshipLookupScope lookups(Owner ? Owner->DataDictionary : nullptr);
    for (int i = 0; i < ControlCount(); ++i) {
        TDGControl* c = GetControl(i);
        // Connectors are held back while the controls change, because the second loop refreshes
        // each of them once. Otherwise a connector between two controls could be updated for
        // either end and then again.
        c->SuspendConnectorUpdates = true;
        c->Changed();
        c->SuspendConnectorUpdates = false;
    }
    for (int i = 0; i < ConnectorCount(); ++i)
        GetConnector(i)->Changed();
}

void TCRVDiagram::StraightenAllConnectors()
{
    for (int i = 0; i < ConnectorCount(); ++i) {
        TDGConnector* c = GetConnector(i);
        // Called for each connector before it is altered, so a handler can still record its old
        // course.
        if (OnBeforeConnectorChange)
            OnBeforeConnectorChange(c);
        c->Straighten();
    }
}

// ---- Formatting

std::vector<TDGObject*> TCRVDiagram::FormattedObjects(TDGObject* Object) const
{
    // The result is a separate list of pointers, so callers can change or reorder the objects
    // while looping over it.
    std::vector<TDGObject*> objects;
    if (Object)
        objects.push_back(Object);
    else
        GetSelectionWithConnectors(objects);
    return objects;
}

namespace {

bool IsBoxShape(const TDGObject* O)
{
    // These three classes all derive from TDGControl, which the static_cast in SetBoxesTransparent
    // relies on. A class added here must do so too.
    return dynamic_cast<const TDGStampControl*>(O) || dynamic_cast<const TDGTextAreaControl*>(O) ||
           dynamic_cast<const TDGGroupBoxControl*>(O);
}

void Notify(const TDGNotifyEvent& Event, TDGObject* Object)
{
    // An event nobody has set is skipped, since calling an empty std::function throws.
    if (Event)
        Event(Object);
}

} // namespace

void TCRVDiagram::SetLineColor(TDGObject* Object, TColor Value)
{
    // No class filter here, unlike width and style: entities and connectors are recoloured as
    // well. The event precedes the change, so its handler still sees the old pen.
    for (TDGObject* o : FormattedObjects(Object)) {
        Notify(OnBeforePenChange, o);
        o->Pen().SetColor(Value);
    }
}

void TCRVDiagram::SetLineWidth(TDGObject* Object, int Value)
{
    for (TDGObject* o : FormattedObjects(Object))
        if (IsBoxShape(o)) {
            Notify(OnBeforePenChange, o);
            // Invalidated before and after the change, so that the area covered at the old width
            // and the one at the new width are both repainted.
            o->Invalidate();
            o->Pen().SetWidth(Value);
            o->Invalidate();
        }
}

void TCRVDiagram::SetLineStyle(TDGObject* Object, TPenStyle Value)
{
    for (TDGObject* o : FormattedObjects(Object))
        if (IsBoxShape(o)) {
            Notify(OnBeforePenChange, o);
            o->Pen().SetStyle(Value);
        }
}

void TCRVDiagram::SetBoxesTransparent(TDGObject* Object, bool Value)
{
    for (TDGObject* o : FormattedObjects(Object))
        if (IsBoxShape(o))
            static_cast<TDGControl*>(o)->SetTransparent(Value);
}

void TCRVDiagram::SetBoxesFont(TDGObject* Object, const TFont& Value)
{
    for (TDGObject* o : FormattedObjects(Object))
        if (IsBoxShape(o)) {
            Notify(OnBeforeFontChange, o);
            o->SetFont(Value);
        }
}

void TCRVDiagram::SetFillColor(TDGObject* Object, TColor Value)
{
    // Fill applies to every control, entities included, not just to the box shapes.
    for (TDGObject* o : FormattedObjects(Object))
        if (auto c = dynamic_cast<TDGControl*>(o)) {
            Notify(OnBeforeBrushChange, o);
            c->Brush().SetColor(Value);
        }
}

void TCRVDiagram::SetTextAreaPadding(TDGObject* Object, int Value)
{
    for (TDGObject* o : FormattedObjects(Object))
        if (auto area = dynamic_cast<TDGTextAreaControl*>(o)) {
            area->Invalidate();
            area->SetPadding(Value);
            area->Changed();
            area->Invalidate();
        }
}

void TCRVDiagram::ChangeZOrder(TDGObject* Object, bool ToFront)
{
    for (TDGObject* o : FormattedObjects(Object))
        if (auto c = dynamic_cast<TDGControl*>(o)) {
            // The last index is the front and 0 the back. Objects are moved one after another, so
            // the last one handled ends outermost: A then B sent to the back leaves B at 0 and A
            // at 1.
            MoveControlInZOrder(c, ToFront ? ControlCount() - 1 : 0);
            c->Invalidate();
        }
}

// ---- The DIAGRAM element

void TCRVDiagram::WriteXML(QString& Text) const
{
    auto number = [](int Value) { return QString::number(Value); };
    // The elements are appended to Text without the enclosing DIAGRAM tag, which is left to the
    // caller. The preferences shared by the project are not written here.
    Text += MakeXMLElement(QStringLiteral("ID"), number(DiagramID));
    Text += MakeXMLElement(QStringLiteral("NAME"), m_Name);
    Text += MakeXMLElement(QStringLiteral("DESC"), Description);
    Text += MakeXMLElement(QStringLiteral("TODO"), ToDo);
    Text += MakeXMLElement(QStringLiteral("ISMAINDIAGRAM"), BoolToZeroOne(IsMainDiagram));
    Text += MakeXMLElement(QStringLiteral("BGCOLOR"), number(BackgroundColor()));
    Text += MakeXMLElement(QStringLiteral("DISPLAYLEVEL"), number(DisplayLevel));
    Text += MakeXMLElement(QStringLiteral("INDEXESTODISPLAY"), number(IndexesToDisplay));
    Text += MakeXMLElement(QStringLiteral("VISIBLEATTR"), number(VisibleAttributes));
    Text += MakeXMLElement(QStringLiteral("CAPTIONSTYLE"), number(CaptionStyle));
    Text += MakeXMLElement(QStringLiteral("SHOWPKINDICATOR"), BoolToZeroOne(ShowPKIndicator));
    Text += MakeXMLElement(QStringLiteral("SHOWFKINDICATOR"), BoolToZeroOne(ShowFKIndicator));
    Text += MakeXMLElement(QStringLiteral("SHOWNOTNULLINDICATOR"), BoolToZeroOne(ShowNotNullIndicator));
    Text += MakeXMLElement(QStringLiteral("SHOWINDEXINDICATOR"), BoolToZeroOne(ShowIndexIndicator));
    Text += MakeXMLElement(QStringLiteral("ENTCAPTSTYLE"), number(EntityCaptionStyle));
    Text += MakeXMLElement(QStringLiteral("NOTATION"), number(Notation));
}

void TCRVDiagram::ReadXML(const QString& Text)
{
    auto raw = [&Text](const char* Tag, const char* Default) {
        return ElementContent(QLatin1String(Tag), Text, QLatin1String(Default));
    };
    // Used for the free texts, name, description and to-do. The position starts at 0 on each call,
    // so a search does not depend on the one before it.
    auto decoded = [&Text](const char* Tag) {
        int position = 0;
        QString value;
        ReadXMLElement(QLatin1String(Tag), position, Text, value, QString());
        return value;
    };
    // A value outside its range reads as the default, so a damaged file still shows its model.
    auto ranged = [&](const char* Tag, int Max) {
        // Max is inclusive, and the test is made on the int before narrowing: for DISPLAYLEVEL
        // with Max 3, a 3 is kept and a 4 gives 0, while 257 cast first would have become 1.
        const int value = StrToIntStrict(raw(Tag, "0"));
        return quint8(value >= 0 && value <= Max ? value : 0);
    };

    // The name is made unique before SetName, so OnRenamed reports only the final name. Passing
    // this lets the owner leave the diagram itself out of the comparison.
    QString name = decoded("NAME");
    if (Owner && !Owner->IsDiagramNameUnique(name, this))
        name = Owner->MakeUniqueDiagramName(name, false);
    SetName(name);
    int id = 1;
    // A missing ID and one that is no number both read as 1; the next step then settles any clash.
    if (!TryStrToIntStrict(raw("ID", "1"), id))
        id = 1;
    // An ID already used by another diagram of the owner is replaced by a new one. Without an
    // owner the ID is taken as read.
    DiagramID = (Owner && !Owner->IsDiagramIDFree(id, this)) ? Owner->NextDiagramID() : id;
    Description = decoded("DESC");
    ToDo = decoded("TODO");
    IsMainDiagram = ZeroOneToBool(raw("ISMAINDIAGRAM", "0"));
    SetBackgroundColor(StrToIntStrict(raw("BGCOLOR", "8421440")));
    // These assignments change only the diagram's members; entities already on it show them after
    // ApplyDisplaySettingsToControls.
    DisplayLevel = ranged("DISPLAYLEVEL", 3);
    IndexesToDisplay = ranged("INDEXESTODISPLAY", 2);
    VisibleAttributes = ranged("VISIBLEATTR", 4);
    CaptionStyle = ranged("CAPTIONSTYLE", 2);
    // A missing element switches its indicator on. That includes ShowNotNullIndicator, which is
    // off in a newly created diagram.
    ShowPKIndicator = ZeroOneToBool(raw("SHOWPKINDICATOR", "1"));
    ShowFKIndicator = ZeroOneToBool(raw("SHOWFKINDICATOR", "1"));
    ShowNotNullIndicator = ZeroOneToBool(raw("SHOWNOTNULLINDICATOR", "1"));
    ShowIndexIndicator = ZeroOneToBool(raw("SHOWINDEXINDICATOR", "1"));
    EntityCaptionStyle = ranged("ENTCAPTSTYLE", 1);
    Notation = ranged("NOTATION", 1);
}
