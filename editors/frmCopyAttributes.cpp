/*
 * Fills a dialog with one entity's attributes and the model's entities, then copies the selected
 * attributes into the ticked entities. The copy travels as XML: the selected attributes are
 * written once into a single block, and each target reads that same block. Attributes that appear
 * in a target through the read are then adjusted there. The fill and the copy share the entity
 * pointer held by each list item, so those entities must outlive the dialog. All changes to the
 * targets happen inside one undo step.
 */
#include "editors/frmCopyAttributes.h"

#include "app/zUndo.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

// Reverses the store made in InitializeForm. A void pointer carries no type, so the item must have
// been filled from a TCRVEntity pointer and from no base or sibling type.
TCRVEntity* EntityOfItem(const QListWidgetItem* Item)
{
    return static_cast<TCRVEntity*>(Item->data(Qt::UserRole).value<void*>());
}

} // namespace

TFormCopyAttributes::TFormCopyAttributes(QWidget* Owner, TCRVEntity* Entity)
    : TFormObjectEditor(Owner), m_Entity(Entity)
{
    setObjectName(QStringLiteral("FormCopyAttributes"));
    setWindowTitle(QStringLiteral("Copy attributes from entity \"") + Entity->GetName() +
                   QStringLiteral("\" to another entity"));
    Position = poMainFormCenter;
    resize(578, 462);
    bOK->setText(QStringLiteral("Copy"));
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel1->layout()->addWidget(Panel2);
    // Two columns of equal width, labels above the lists.
    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    Label1 = new QLabel(QStringLiteral("Attributes to copy:"), Panel2);
    lbAttributes = new QListWidget(Panel2);
    lbAttributes->setObjectName(QStringLiteral("lbAttributes"));
    // Attributes are chosen by highlighting rows, entities by ticking boxes, so CopyAttributes
    // tests isSelected on one list and checkState on the other.
    lbAttributes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbAttributes->setSortingEnabled(true);
    Label1->setBuddy(lbAttributes);
    Label2 = new QLabel(QStringLiteral("Copy attributes to:"), Panel2);
    lbEntities = new QListWidget(Panel2);
    lbEntities->setObjectName(QStringLiteral("lbEntities"));
    lbEntities->setSortingEnabled(true);
    Label2->setBuddy(lbEntities);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lbAttributes, 1, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(lbEntities, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    connect(bHelp, &QPushButton::clicked, this, &TFormCopyAttributes::bHelpClick);
    OnShow = [this] { FormShow(); };
}

// Clears both lists before filling them, so a repeated call does not double the rows. An entity
// that belongs to no model leaves the entity list empty.
void TFormCopyAttributes::InitializeForm()
{
    lbAttributes->clear();
    for (TCRVNamedObject* attribute : m_Entity->Attributes.Items())
        lbAttributes->addItem(attribute->GetName());
    lbEntities->clear();
    TCRVDataDictionary* model = m_Entity->OwningDataDictionary();
    if (!model)
        return;
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    // Must run before the names are collected: names.at(i) is paired with entities.at(i) below, so
    // both lists have to keep one common order.
    std::sort(entities.begin(), entities.end(), [](TCRVEntity* A, TCRVEntity* B) { return A->ID() < B->ID(); });
    TCRVDatabaseObjectsList named(false);
    for (TCRVEntity* entity : entities)
        named.AddReference(entity);
    QStringList names;
    named.AddNamesWithSchemaTo(names);
    for (int i = 0; i < entities.size(); ++i) {
        auto* item = new QListWidgetItem(names.at(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The list widget sorts its rows by text, so a row number says nothing about the position
        // in entities. The pointer therefore travels with the item.
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(entities.at(i)));
        lbEntities->addItem(item);
    }
}

void TFormCopyAttributes::FormShow()
{
    lbAttributes->setFocus();
}

void TFormCopyAttributes::bHelpClick()
{
    ShowHelpTopic(QStringLiteral("Copyingattributes"));
}

// Runs the copy only when the dialog closes with mrOk; any other result leaves the model
// untouched.
void TFormCopyAttributes::FormCloseQuery(int ModalResult)
{
    if (ModalResult == mrOk)
        CopyAttributes();
}

// Collects everything from the lists first and touches the model only inside the StoreWithUndo
// callback. With no entity ticked it returns before that call, so no undo step is stored.
void TFormCopyAttributes::CopyAttributes()
{
    // Refused with the dialog still open, so the choices made stay.
    if (lbAttributes->selectedItems().isEmpty())
        RefuseAt(lbAttributes, QStringLiteral("No attributes selected."));
    QString elements;
    // Walks the rows instead of selectedItems, so the XML follows the sorted list: with "Name" and
    // "City" selected, City is written first. A name the entity no longer holds is skipped.
    for (int i = 0; i < lbAttributes->count(); ++i) {
        if (!lbAttributes->item(i)->isSelected())
            continue;
        if (TCRVNamedObject* attribute = m_Entity->Attributes.FindByName(lbAttributes->item(i)->text()))
            elements += attribute->WriteXMLElement(QString());
    }
    const QString block = MakeXMLBlock(QStringLiteral("ATTRIBUTES"), elements);
    QList<TCRVEntity*> targets;
    for (int i = 0; i < lbEntities->count(); ++i)
        if (lbEntities->item(i)->checkState() == Qt::Checked)
            targets << EntityOfItem(lbEntities->item(i));
    if (targets.isEmpty())
        return;
    // The undo call takes a list of the base type, hence this second list with the same entities
    // as targets.
    QList<TCRVNamedObject*> recorded(targets.begin(), targets.end());
    StoreWithUndo(recorded, QStringLiteral("copy attributes"), [&] {
        for (TCRVEntity* target : targets) {
            // Snapshot of the target's attributes before the read. What is missing from it
            // afterwards came from the block, and only those objects are altered below.
            const QList<TCRVNamedObject*> before = target->Attributes.Items();
            target->ReadChildrenXML(block, true);
            for (TCRVNamedObject* object : target->Attributes.Items()) {
                if (before.contains(object))
                    continue;
                auto* attribute = static_cast<TCRVAttribute*>(object);
                // The copy keeps no package values that came in with the source's XML: the name is
                // emptied and the item number set to -1.
                attribute->PackageName.clear();
                attribute->PackageItem = -1;
                // A copy never takes the name of an attribute the entity has.
                attribute->SetName(target->Attributes.MakeUniqueName(attribute->GetName(), false, attribute));
            }
        }
        // Runs once after the last target has its new attributes, and still inside the callback so
        // that it belongs to the same step.
        if (TCRVDataDictionary* model = m_Entity->OwningDataDictionary())
            model->RepairRelationships();
    });
}

bool CopyAttributesToEntities(TCRVEntity* Entity)
{
    TFormCopyAttributes form(ApplicationMainForm(), Entity);
    return form.exec() == mrOk;
}
