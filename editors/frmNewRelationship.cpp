/*
 * Lets the user pick two entities from the active diagram and hands their identifiers back. The
 * constructor fills both combo boxes from one sorted list and stores the entity's identifier as
 * item data. FormCloseQuery checks both choices when the window closes with OK, and
 * ShowNewRelationshipDialog then copies the two identifiers to its caller.
 */
#include "editors/frmNewRelationship.h"

#include "diagram/zDiagram.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zEntity.h"
#include "projects/zProject.h"

#include <QFormLayout>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

qint32 ChosenID(const QComboBox* Box)
{
    return Box->currentIndex() >= 0 ? Box->currentData().toInt() : 0;
}

} // namespace

TFormNewRelationship::TFormNewRelationship(QWidget* Owner) : TFormObjectEditor(Owner)
{
    setObjectName(u"FormNewRelationship"_s);
    setWindowTitle(u"New relationship"_s);
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    bHelp->hide();
    bOK->setText(u"Create"_s);
    resize(360, 150);
    auto* panel = new QWidget(Panel1);
    Panel1->layout()->addWidget(panel);
    auto* form = new QFormLayout(panel);
    const auto combo = [&](const QString& Name, const QString& Caption) {
        auto* box = new TCRVLabeledComboBox(panel);
        box->setObjectName(Name);
        // The caption goes into the form's own label; the bound one stays empty and hidden.
        box->BoundLabel()->hide();
        form->addRow(Caption, box);
        return box;
    };
    cbParent = combo(u"cbParent"_s, u"Parent entity:"_s);
    cbChild = combo(u"cbChild"_s, u"Child entity:"_s);

    QList<TCRVNamedObject*> objects;
    if (TCRVDiagram* diagram = GetActiveDiagram())
        diagram->GetModelObjects(objects);
    TCRVDatabaseObjectsList entities(false);
    for (TCRVNamedObject* o : objects)
        if (dynamic_cast<TCRVEntity*>(o))
            entities.AddReference(o);
    QStringList names;
    entities.AddNamesWithSchemaTo(names);
    // Positions are sorted instead of the names, because names.at(i) and entities.GetItem(i) must
    // stay a pair. For the names "b", "A" the order becomes 1, 0, so "A" comes first and still
    // gets the identifier of item 1. The stable sort keeps names that differ just in case in their
    // diagram order.
    QList<int> order;
    for (int i = 0; i < names.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int A, int B) { return names.at(A).compare(names.at(B), Qt::CaseInsensitive) < 0; });
    for (QComboBox* box : {static_cast<QComboBox*>(cbParent), static_cast<QComboBox*>(cbChild)}) {
        box->clear();
        for (int i : order)
            box->addItem(names.at(i), entities.GetItem(i)->ID());
        box->setCurrentIndex(-1);
    }
    // Showing the window clears both choices, so OK needs a pick in both boxes.
    OnShow = [this] {
        cbParent->setCurrentIndex(-1);
        cbChild->setCurrentIndex(-1);
        if (cbParent->isEnabled())
            cbParent->setFocus();
    };
}

qint32 TFormNewRelationship::GetParentEntityID() const
{
    return ChosenID(cbParent);
}

qint32 TFormNewRelationship::GetChildEntityID() const
{
    return ChosenID(cbChild);
}

void TFormNewRelationship::FormCloseQuery(int ModalResult)
{
    // Cancel may close the window with empty boxes.
    if (ModalResult != mrOk)
        return;
    if (cbParent->currentIndex() < 0)
        RefuseAt(cbParent, u"Parent entity is required."_s);
    if (cbChild->currentIndex() < 0)
        RefuseAt(cbChild, u"Child entity is required."_s);
}

bool ShowNewRelationshipDialog(qint32& ParentID, qint32& ChildID)
{
    TFormNewRelationship form(ApplicationMainForm());
    if (form.exec() != mrOk)
        return false;
    // The caller's variables are written after OK alone; a cancel leaves them as they were.
    ParentID = form.GetParentEntityID();
    ChildID = form.GetChildEntityID();
    return true;
}
