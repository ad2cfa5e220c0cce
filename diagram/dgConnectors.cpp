/*
 * Draws relationship and subcategory lines of a diagram according to the model. Before an active
 * relationship connector is routed, its captions, line style and end symbols are copied from the
 * relationship. After either connector is read from a file, its caption font is replaced by the
 * display preference.
 */
#include "diagram/dgConnectors.h"

#include "foundation/zMiscUtils.h"

#include "diagram/zDiagram.h"
#include "model/zRelationship.h"

TDGRelationshipConnector::TDGRelationshipConnector(TDGCanvas* Diagram) : TDGConnector(Diagram)
{
    ControlTag = QStringLiteral("RELC");
}

void TDGRelationshipConnector::ApplyRelationship()
{
    auto relationship = FastDynamicCast<const TCRVRelationship>(ModelObject());
    if (!relationship)
        return;
    QString first, last, middle;
    if (CaptionStyle() == 1) {
        first = relationship->ParentPhrase;
        last = relationship->ChildPhrase;
    } else if (CaptionStyle() == 2) {
        middle = relationship->GetName();
    }
    // Invalidated before and after the change, so that both the area of the old captions and that
    // of the new ones are repainted.
    if (first != FirstCaption || last != LastCaption || middle != MiddleCaption) {
        Invalidate();
        FirstCaption = first;
        LastCaption = last;
        MiddleCaption = middle;
        Invalidate();
    }
    // The pen announces every change, which would route again: set only what differs.
    const TPenStyle style = relationship->RelationshipType == 1 ? psDash : psSolid;
    if (Pen().Style() != style) {
        TDGInactiveScope inactive(this);
        Pen().SetStyle(style);
    }
    // Cleared before the type is tested, so a type 2 relationship has no end caption either; its
    // symbols stay as they are.
    EndCaption.clear();
    if (relationship->RelationshipType == 2)
        return;
    FromSymbols = 0;
    ToSymbols = 0;
    if (Notation == 1) {
        if (relationship->RelationshipType == 1 && !relationship->MandatoryParent)
            FromSymbols = esDiamond;
        // Indexed by cardinality: 0 shows the dot without a letter, 1 to 3 add "P", "Z" or "1".
        static const char* const labels[] = {"", "P", "Z", "1"};
        if (relationship->Cardinality <= 3) {
            ToSymbols = esDot;
            EndCaption = QLatin1String(labels[relationship->Cardinality]);
        }
        return;
    }
    FromSymbols = relationship->MandatoryParent ? esOne : esZero;
    // The bits combine: a mandatory parent with cardinality 0 gives esOne (8) at the parent end
    // and esMany with esZero (2 + 4 = 6) at the child end.
    switch (relationship->Cardinality) {
    case 0:
        ToSymbols = esMany | esZero;
        break;
    case 1:
        ToSymbols = esMany | esOne;
        break;
    case 2:
        ToSymbols = esZero;
        break;
    case 3:
        ToSymbols = esOne;
        break;
    default:
        break;
    }
}

void TDGRelationshipConnector::Reroute()
{
    // The model is applied first so that the base class routes with the current captions and
    // symbols.
    if (Active)
        ApplyRelationship();
    TDGConnector::Reroute();
}

void TDGRelationshipConnector::ReadXMLTags(const QString& Text)
{
    TDGConnector::ReadXMLTags(Text);
    ApplyCaptionFontAfterRead(this);
}

TDGSubCategoryConnector::TDGSubCategoryConnector(TDGCanvas* Diagram) : TDGConnector(Diagram)
{
    ControlTag = QStringLiteral("SUBCATEGORYCONNECTOR");
}

void TDGSubCategoryConnector::ReadXMLTags(const QString& Text)
{
    // The base class reads first, because the preference has to replace the font that came from
    // the text.
    TDGConnector::ReadXMLTags(Text);
    ApplyCaptionFontAfterRead(this);
}

void ApplyCaptionFontAfterRead(TDGConnector* Connector)
{
    // Without a diagram of this type or its preferences, the font just read stays.
    auto diagram = dynamic_cast<TCRVDiagram*>(Connector->Diagram);
    if (!diagram || !diagram->DisplayPreferences)
        return;
    TDGInactiveScope inactive(Connector);
    FontFromText(diagram->DisplayPreferences->GetValue(QStringLiteral("CaptionFont")), Connector->Font());
}
