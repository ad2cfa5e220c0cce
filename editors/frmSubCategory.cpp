/*
 * Edits a subcategory's name, note and to-do text in a tabbed dialog and shows its parent and
 * child entities as buttons. EditSubCategory looks up the single parent connection first, so a
 * subcategory without exactly one parent is refused before the dialog appears. InitializeForm
 * fills the texts and rebuilds the buttons from the model's connections. The subcategory keeps its
 * old values until the dialog closes with mrOk, when FormCloseQuery writes all three texts as one
 * undo step.
 */
#include "editors/frmSubCategory.h"

#include "app/zServiceCalls.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The model objects' editors: an entity opens on its attributes page.
void OpenObjectEditor(TCRVNamedObject* Object)
{
    // The cast of a null Object gives null, so a null object ends here quietly, just like one that
    // is not an entity.
    auto* entity = dynamic_cast<TCRVEntity*>(Object);
    if (!entity || !EditorCalls.EditEntity)
        return;
    QList<TCRVEntity*> changed;
    EditorCalls.EditEntity(entity, nullptr, changed, 0, 1);
}

} // namespace

TFormSubCategory::TFormSubCategory(QWidget* Owner, TCRVSubCategory* SubCategory)
    : TFormObjectEditor(Owner), m_SubCategory(SubCategory)
{
    setObjectName(QStringLiteral("FormSubCategory"));
    setWindowTitle(QStringLiteral("Edit subcategory : ") + SubCategory->GetName());
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    bHelp->hide();
    resize(375, 333);
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Panel1->layout()->addWidget(PageControl);

    tsGeneral = new QWidget(PageControl);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* general = new QVBoxLayout(tsGeneral);
    auto* nameRow = new QFormLayout;
    lSubcategoryName = new QLabel(QStringLiteral("Subcategory name:"), tsGeneral);
    lSubcategoryName->setMinimumWidth(110);
    eSubcategoryName = new QLineEdit(tsGeneral);
    eSubcategoryName->setObjectName(QStringLiteral("eSubcategoryName"));
    nameRow->addRow(lSubcategoryName, eSubcategoryName);
    general->addLayout(nameRow);
    gpParent = new QGroupBox(QStringLiteral("Parent: "), tsGeneral);
    gpParent->setObjectName(QStringLiteral("gpParent"));
    // The box needs this layout now: AddObjectButton casts Box->layout() to QVBoxLayout and uses
    // it without a check.
    new QVBoxLayout(gpParent);
    gpChildren = new QGroupBox(QStringLiteral("Children: "), tsGeneral);
    gpChildren->setObjectName(QStringLiteral("gpChildren"));
    new QVBoxLayout(gpChildren);
    general->addWidget(gpParent);
    general->addWidget(gpChildren);
    general->addStretch(1);
    PageControl->addTab(tsGeneral, QStringLiteral("&General"));
    memNote = NewMemoPage(PageControl, QStringLiteral("&Note"), QStringLiteral("tsNote"), QStringLiteral("memNote"),
                          tsNote);
    memToDo = NewMemoPage(PageControl, QStringLiteral("&To Do"), QStringLiteral("tsToDo"),
                          QStringLiteral("memToDo"), tsToDo);
    PageControl->setCurrentWidget(tsGeneral);
    // Connected after the pages are added and the first one is chosen, because adding the first
    // tab already emits currentChanged and would run PageControlChange on a half-built dialog.
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormSubCategory::PageControlChange);
    OnShow = [this] { FormShow(); };
}

// Adds one centred button for Object to Box and to ObjectButtons. A null Object gives an empty
// caption and the ID -1.
QPushButton* TFormSubCategory::AddObjectButton(QGroupBox* Box, TCRVNamedObject* Object,
                                               const QList<TCRVNamedObject*>& Duplicates)
{
    QString caption = Object ? Object->GetName() : QString();
    // A name listed in Duplicates gets its schema to tell the objects apart: Orders in the schema
    // sales reads "Orders (sales)".
    auto* db = dynamic_cast<TCRVDatabaseObject*>(Object);
    if (db && Duplicates.contains(Object))
        caption += QStringLiteral(" (") + db->Schema + QLatin1Char(')');
    auto* button = new QPushButton(caption, Box);
    // The button keeps the ID, not the pointer. An editor opened from here may change the model,
    // so each click looks the object up again.
    button->setProperty("ObjectID", Object ? Object->ID() : -1);
    // The width follows the caption: a text 80 pixels wide gives a button of 130.
    button->setFixedWidth(QFontMetrics(button->font()).horizontalAdvance(caption) + 50);
    static_cast<QVBoxLayout*>(Box->layout())->addWidget(button, 0, Qt::AlignHCenter);
    connect(button, &QPushButton::clicked, this, [this, button] {
        TCRVDataDictionary* model = m_SubCategory->OwningDataDictionary();
        if (model)
            OpenObjectEditor(model->GetObjectByID(button->property("ObjectID").toInt()));
    });
    ObjectButtons << button;
    return button;
}

void TFormSubCategory::InitializeForm()
{
    eSubcategoryName->setText(m_SubCategory->GetName());
    memToDo->setPlainText(m_SubCategory->ToDo);
    memNote->setPlainText(m_SubCategory->Note);
    // The old buttons go first, so that a second call does not double them. The list must be
    // cleared as well, since qDeleteAll leaves the dead pointers in it.
    qDeleteAll(ObjectButtons);
    ObjectButtons.clear();
    TCRVDataDictionary* model = m_SubCategory->OwningDataDictionary();
    const TCRVObjectList objects = model ? model->Items() : TCRVObjectList();
    QList<TCRVNamedObject*> duplicates;
    if (model)
        model->CollectDuplicateNames(duplicates);
    // Added before the children to keep the parent first in ObjectButtons. ParentConnection throws
    // unless there is exactly one parent.
    AddObjectButton(gpParent, ParentConnection()->GetParentObject(), duplicates);
    QList<TCRVConnection*> children;
    GetConnectionsWithParent(m_SubCategory->ID(), objects, children);
    for (int i = 0; i < children.size(); ++i)
        AddObjectButton(gpChildren, children.at(i)->GetChildObject(), duplicates);
    // Each child takes 30 pixels: three children give the group a minimum height of 114 and the
    // dialog a fixed height of 316.
    gpChildren->setMinimumHeight(int(children.size()) * 30 + 24);
    setFixedSize(width(), int(children.size()) * 30 + 226);
}

TCRVConnection* TFormSubCategory::ParentConnection() const
{
    // Without a model the list of parents stays empty, so that case throws in the same way as no
    // parent or two parents.
    TCRVDataDictionary* model = m_SubCategory->OwningDataDictionary();
    QList<TCRVConnection*> parents;
    if (model)
        GetConnectionsWithChild(m_SubCategory->ID(), model->Items(), parents);
    if (parents.size() != 1)
        throw ECRVError(QStringLiteral("Sub-Category \"") + m_SubCategory->GetName() +
                        QStringLiteral("\" is corrupt. The Sub Category must have and can only have one parent "
                                       "entity."));
    return parents.first();
}

void TFormSubCategory::FormShow()
{
    // Showing the dialog changes no page, so the handler is called directly to set the first
    // focus.
    PageControlChange();
}

void TFormSubCategory::PageControlChange()
{
    QWidget* page = PageControl->currentWidget();
    if (page == tsGeneral)
        eSubcategoryName->setFocus();
    else if (page == tsNote)
        memNote->setFocus();
    else if (page == tsToDo)
        memToDo->setFocus();
}

void TFormSubCategory::FormCloseQuery(int ModalResult)
{
    if (ModalResult != mrOk)
        return;
    // The fields are written inside the callback, so that one undo step covers the name and both
    // texts.
    StoreWithUndo({m_SubCategory}, QStringLiteral("edit subcategory"), [this] {
        m_SubCategory->SetName(eSubcategoryName->text());
        m_SubCategory->ToDo = memToDo->toPlainText();
        m_SubCategory->Note = memNote->toPlainText();
    });
}

bool EditSubCategory(TCRVSubCategory* SubCategory)
{
    TFormSubCategory form(ApplicationMainForm(), SubCategory);
    // Refused before the dialog shows: the exception goes to the caller.
    form.ParentConnection();
    return form.exec() == mrOk;
}
