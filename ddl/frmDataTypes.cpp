/*
 * Edits the data types of one target in two nested dialogs. TFormDataTypes loads the target's
 * ".typ" file into a list in memory and shows it in a grid; adding or editing hands a copy of one
 * record to TFormDataType, and the copy goes back into the list on OK. After each change the grid
 * and the combo of the default type are rebuilt from the list, which is the one source of truth.
 * Nothing reaches the disk before the outer dialog is closed with Save, so Cancel drops the
 * changes. InstallTargetFileDialogs makes the dialogs reachable through TargetFileCalls.
 */
#include "ddl/frmDataTypes.h"

#include "app/zServiceCalls.h"
#include "ddl/frmCreateNewTarget.h"
#include "ddl/frmDCREdit.h"

#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zXMLGrid.h"
#include "model/zDataDictionary.h"
#include "model/zDefinitionFiles.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These texts are both shown and stored as the record's TypeGroup. A stored group that is not
// among them gives index -1, which leaves the combo without a choice, and ApplyChanges then asks
// for one.
const QStringList kTypeGroups = {u"Unknown"_s, u"Exact Numeric"_s, u"Approximate Numeric"_s, u"String"_s,
                                 u"Date and Time"_s, u"Binary"_s, u"Autonumber"_s, u"Set"_s,
                                 u"Boolean"_s, u"Others"_s, u"Computed By"_s};

// An edit in a form row of Group; its caption is kept for the messages that name it.
QLineEdit* Row(QGroupBox* Group, const QString& Name, const QString& Caption)
{
    auto* control = new QLineEdit(Group);
    control->setObjectName(Name);
    control->setProperty("Caption", Caption);
    // The unchecked cast holds because Group() gives its box a QFormLayout; a box made in another
    // way needs one too.
    static_cast<QFormLayout*>(Group->layout())->addRow(Caption, control);
    return control;
}

QString CaptionOf(const QLineEdit* Edit)
{
    return Edit->property("Caption").toString();
}

// A captioned box at the end of Layout, with the form layout that Row() casts to. The box belongs
// to Parent, so nobody has to delete it.
QGroupBox* Group(QWidget* Parent, QVBoxLayout* Layout, const QString& Caption)
{
    auto* group = new QGroupBox(Caption, Parent);
    group->setLayout(new QFormLayout);
    Layout->addWidget(group);
    return group;
}

// Blank text counts as 0, because toInt yields 0 when it fails and the error is raised just for
// text that is not blank. "12a" or a number too large for int throws with the field's caption.
// "-1" passes, so a caller that needs a lower limit checks it itself.
int WholeNumber(const QLineEdit* Edit)
{
    bool ok = false;
    const int value = Edit->text().trimmed().toInt(&ok);
    if (!ok && !Edit->text().trimmed().isEmpty())
        throw ECRVError(u"%1 is not a valid number."_s.arg(CaptionOf(Edit)));
    return value;
}

} // namespace

// ---------------------------------------------------------------- one data type

TFormDataType::TFormDataType(QWidget* Owner, const TDefRec& ARecord, const TSLDatatypes& ADataTypes)
    : TFormSimple(Owner), Record(ARecord), DataTypes(ADataTypes)
{
    // Record is the form's own copy, while DataTypes is a reference used for the uniqueness check,
    // so the list has to outlive the form.
    setObjectName(u"FormDataType"_s);
    setWindowTitle(u"Edit Data Type : "_s + Record.ListName);
    resize(520, 600);
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    auto* top = new QWidget(Panel1);
    top->setLayout(new QFormLayout);
    layout->addWidget(top);
    eListName = new QLineEdit(top);
    eListName->setObjectName(u"eListName"_s);
    static_cast<QFormLayout*>(top->layout())->addRow(u"List name:"_s, eListName);
    cbTypeGroup = new QComboBox(top);
    cbTypeGroup->setObjectName(u"cbTypeGroup"_s);
    cbTypeGroup->addItems(kTypeGroups);
    static_cast<QFormLayout*>(top->layout())->addRow(u"Type group:"_s, cbTypeGroup);

    QGroupBox* value = Group(Panel1, layout, u"Value: "_s);
    eDefaultLength = Row(value, u"eDefaultLength"_s, u"Default length:"_s);
    eDefaultPrecision = Row(value, u"eDefaultPrecision"_s, u"Default precision:"_s);
    eMaxLength = Row(value, u"eMaxLength"_s, u"Max. length:"_s);
    QGroupBox* autoNumbering = Group(Panel1, layout, u"Auto Numbering: "_s);
    cbEnableAutoNumber = new QCheckBox(u"Enable auto numbering"_s, autoNumbering);
    cbEnableAutoNumber->setObjectName(u"cbEnableAutoNumber"_s);
    cbIsAutoNumber = new QCheckBox(u"Is auto number data type"_s, autoNumbering);
    cbIsAutoNumber->setObjectName(u"cbIsAutoNumber"_s);
    static_cast<QFormLayout*>(autoNumbering->layout())->addRow(cbEnableAutoNumber);
    static_cast<QFormLayout*>(autoNumbering->layout())->addRow(cbIsAutoNumber);
    eFKPhysName = Row(autoNumbering, u"eFKPhysName"_s, u"Data type for FK column:"_s);
    QGroupBox* templates = Group(Panel1, layout, u"Template: "_s);
    eBaseTemplate = Row(templates, u"eBaseTemplate"_s, u"Base template:"_s);
    eBaseTemplate->setToolTip(u"For example: VARCHAR(%L)"_s);
    eExtraTemplate = Row(templates, u"eExtraTemplate"_s, u"Additional properties template:"_s);
    eExtraTemplate->setToolTip(u"For example: [ %UNSIGNED]"_s);
    eAutoNumberTemplate =
        Row(templates, u"eAutoNumberTemplate"_s, u"Autonumber properties template:"_s);
    eAutoNumberTemplate->setToolTip(u"For example: [IDENTITY(%S,%I)"_s);
    ePreview = new QLineEdit(templates);
    ePreview->setObjectName(u"ePreview"_s);
    ePreview->setReadOnly(true);
    static_cast<QFormLayout*>(templates->layout())->addRow(u"Preview:"_s, ePreview);
    QGroupBox* conversion = Group(Panel1, layout, u"Conversion/portability: "_s);
    eDefinitionID = Row(conversion, u"eDefinitionID"_s, u"Definition ID:"_s);
    auto* synonyms = new QGroupBox(u"Synonyms (separate synonyms with , ): "_s, Panel1);
    auto* synonymsLayout = new QVBoxLayout(synonyms);
    eSynonyms = new QLineEdit(synonyms);
    eSynonyms->setObjectName(u"eSynonyms"_s);
    synonymsLayout->addWidget(eSynonyms);
    layout->addWidget(synonyms);
    layout->addStretch(1);

    eListName->setText(Record.ListName);
    cbTypeGroup->setCurrentIndex(int(kTypeGroups.indexOf(Record.TypeGroup)));
    eDefaultLength->setText(QString::number(Record.DefLength));
    eDefaultPrecision->setText(QString::number(Record.DefPrecision));
    eMaxLength->setText(QString::number(Record.MaxLength));
    cbEnableAutoNumber->setChecked(Record.EnableAutoNumber);
    cbIsAutoNumber->setChecked(Record.IsAutoNumber);
    eFKPhysName->setText(Record.FKPhysName);
    eBaseTemplate->setText(Record.PhysName);
    eExtraTemplate->setText(Record.PhysExtra);
    eAutoNumberTemplate->setText(Record.PhysAutoNumber);
    eDefinitionID->setText(QString::number(Record.DefinitionID));
    eSynonyms->setText(Record.Synonyms);
    // Runs after the fields are filled, since it also clears the texts that do not go with the
    // boxes: a record without auto numbering shows no autonumber template, whatever it had stored.
    UpdateCheckBoxes();
    UpdatePreview();
    // The signal is clicked, not toggled, so the setChecked call inside UpdateCheckBoxes does not
    // start it again.
    connect(cbEnableAutoNumber, &QCheckBox::clicked, this, [this] { UpdateCheckBoxes(); });
    connect(cbIsAutoNumber, &QCheckBox::clicked, this, [this] { UpdateCheckBoxes(); });
    for (QLineEdit* edit : {eBaseTemplate, eExtraTemplate, eAutoNumberTemplate})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
}

// Keeps the two boxes exclusive and lets each template or name be edited only while its box is
// ticked. Clearing is final: ticking a box again brings back an empty field, not the former text.
void TFormDataType::UpdateCheckBoxes()
{
    cbIsAutoNumber->setEnabled(true);
    if (cbEnableAutoNumber->isChecked()) {
        cbIsAutoNumber->setChecked(false);
        cbIsAutoNumber->setEnabled(false);
        eAutoNumberTemplate->setReadOnly(false);
    } else {
        eAutoNumberTemplate->clear();
        eAutoNumberTemplate->setReadOnly(true);
    }
    // Tests the box after the block above may have unticked it. With both boxes ticked, "Is auto
    // number" goes off first and the FK data type is then cleared in the same call.
    if (!cbIsAutoNumber->isChecked()) {
        eFKPhysName->clear();
        eFKPhysName->setReadOnly(true);
    } else {
        eFKPhysName->setReadOnly(false);
    }
}

void TFormDataType::UpdatePreview()
{
    // Fixed sample values, so that the preview depends on the templates alone and each filled-in
    // place can be recognised by its text.
    TDataTypeValues values;
    values.Length = u"6"_s;
    values.Precision = 2;
    values.ArrayOptions = u"MyArrayOptions"_s;
    values.DTOptions = u"MyDataTypeOptions"_s;
    values.SegmentSize = u"MySegmentSize"_s;
    values.SubType = u"MySubSet"_s;
    values.Collation = u"MyCollation"_s;
    values.CharacterSet = u"MyCharacterSet"_s;
    values.Expression = u"MyExpression"_s;
    values.Items = u"Item1,Item2"_s;
    QString text = FillDataTypeTemplate(eBaseTemplate->text(), values, false);
    // The parts are joined without a separator, so a space between them has to be in the template
    // itself, as in the "[ %UNSIGNED]" of the tooltip. Blank templates are left out.
    for (const QLineEdit* extra : {eExtraTemplate, eAutoNumberTemplate})
        if (!extra->text().trimmed().isEmpty())
            text += FillDataTypeTemplate(extra->text(), values, false);
    ePreview->setText(text);
}

void TFormDataType::ApplyChanges()
{
    const QString listName = eListName->text();
    // An unchanged name skips the search, as the record being edited would otherwise find itself
    // in the list and be refused.
    if (listName != Record.ListName && DataTypes.IndexOfListName(listName) >= 0)
        throw ECRVError(u"%1 is not unique."_s.arg(u"List name:"_s));
    if (cbTypeGroup->currentText().trimmed().isEmpty())
        throw ECRVError(u"%1 is required."_s.arg(u"Type group:"_s));
    if (listName.trimmed().isEmpty())
        throw ECRVError(u"%1 is required."_s.arg(u"List name:"_s));
    if (eBaseTemplate->text().trimmed().isEmpty())
        throw ECRVError(u"%1 is required."_s.arg(u"Base template:"_s));
    // WholeNumber raises the error for text that is no number; the test here adds the lower limit.
    // A blank field passes as 0, and "-1" is refused under its caption.
    for (const QLineEdit* edit : {eDefaultLength, eDefaultPrecision, eMaxLength})
        if (WholeNumber(edit) < 0)
            throw ECRVError(u"%1 may not be less than zero."_s.arg(CaptionOf(edit)));
    Record.ListName = listName;
    Record.TypeGroup = cbTypeGroup->currentText();
    Record.DefLength = WholeNumber(eDefaultLength);
    Record.DefPrecision = WholeNumber(eDefaultPrecision);
    Record.MaxLength = WholeNumber(eMaxLength);
    Record.EnableAutoNumber = cbEnableAutoNumber->isChecked();
    Record.IsAutoNumber = cbIsAutoNumber->isChecked();
    Record.FKPhysName = eFKPhysName->text();
    Record.PhysName = eBaseTemplate->text();
    Record.PhysExtra = eExtraTemplate->text();
    Record.PhysAutoNumber = eAutoNumberTemplate->text();
    // Passes through WholeNumber alone: blank becomes 0, and the sign is not tested.
    Record.DefinitionID = WholeNumber(eDefinitionID);
    Record.Synonyms = eSynonyms->text();
}

void TFormDataType::done(int Result)
{
    // Returning without calling the base keeps the dialog open with the input as typed, so the
    // user can correct it. Any other result closes without checks.
    if (Result == mrOk) {
        try {
            ApplyChanges();
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
            return;
        }
    }
    TFormSimple::done(Result);
}

bool RunDataTypeDialog(TDefRec& Record, const TSLDatatypes& DataTypes)
{
    TFormDataType form(ApplicationMainForm(), Record, DataTypes);
    if (form.exec() != mrOk)
        return false;
    // The caller's record is assigned here and nowhere else, so after Cancel it is as it was.
    Record = form.Record;
    return true;
}

// ---------------------------------------------------------------- the data types of a target

TFormDataTypes::TFormDataTypes(QWidget* Owner, const QString& ADBID)
    : TFormSimple(Owner), DBID(ADBID), DataTypes(std::make_unique<TSLDatatypes>())
{
    setObjectName(u"FormDataTypes"_s);
    // The id becomes part of the path read here and written in Save, so it is checked before its
    // first use. A throw from the constructor also skips the destructor, which needs a Grid that
    // does not exist yet.
    if (!IsPlainFileName(DBID))
        throw ECRVError(u"Invalid target DBMS id \"%1\": it cannot name a definition file."_s.arg(DBID));
    DataTypes->LoadFromFile(DefinitionsFilePath(DBID + u".typ"_s));
    TTargetDatabases targets;
    // The fixed part takes 18 characters, which leaves 40 for the name of the target.
    setWindowTitle((u"Edit data types : "_s + targets.GetByID(DBID).Name).left(58));
    resize(480, 460);
    bOK->setText(u"Save"_s);
    bHelp->hide();
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    auto* top = new QWidget(Panel1);
    auto* topLayout = new QFormLayout(top);
    cbDefaultDataType = new QComboBox(top);
    cbDefaultDataType->setObjectName(u"cbDefaultDataType"_s);
    topLayout->addRow(u"Default data type:"_s, cbDefaultDataType);
    layout->addWidget(top);
    auto* middle = new QWidget(Panel1);
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    Grid = new TCRVXMLGrid(middle);
    Grid->setObjectName(u"Grid"_s);
    Grid->RowTag = u"DATATYPEDEF"_s;
    // LISTNAME has to stay the first column, since ReloadGrid finds a row by the text of column 0.
    // The edit and delete handlers read the same field by its name.
    Grid->AddColumn(u"List name"_s, u"LISTNAME"_s, 120, true);
    Grid->AddColumn(u"Physical data type"_s, u"PHYSNAME"_s, 120, true);
    Grid->AddColumn(u"Type group"_s, u"TYPEGROUP"_s, 100, true);
    Grid->LoadColumnWidths(u"grids\\datatypes"_s);
    row->addWidget(Grid, 1);
    auto* buttons = new QVBoxLayout;
    bAdd = new QPushButton(u"&Add"_s, middle);
    bAdd->setObjectName(u"bAdd"_s);
    bDelete = new QPushButton(u"&Delete"_s, middle);
    bDelete->setObjectName(u"bDelete"_s);
    bEdit = new QPushButton(u"&Edit"_s, middle);
    bEdit->setObjectName(u"bEdit"_s);
    for (QPushButton* b : {bAdd, bDelete, bEdit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addWidget(middle, 1);
    // Errors are handled inside each slot, because Qt does not support exceptions that leave a
    // slot through its signal delivery.
    connect(bAdd, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { bAddClick(); }); });
    connect(bEdit, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { bEditClick(); }); });
    connect(bDelete, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { bDeleteClick(); }); });
    connect(Grid, &QTreeView::doubleClicked, this, [this] { HandleEventErrors([this] { bEditClick(); }); });
    // Comes last, as it fills the combo and the grid made above.
    FormShow();
}

TFormDataTypes::~TFormDataTypes()
{
    // Grid still exists here: child widgets are deleted by the QWidget destructor, which runs
    // after this body. The key has to match the one given to LoadColumnWidths.
    Grid->SaveColumnWidths(u"grids\\datatypes"_s);
}

void TFormDataTypes::FormShow()
{
    ReloadGrid(QString());
    // The names have to be in the combo before the default is set, because setCurrentText on a
    // combo that is not editable selects an existing item and ignores other text. Without a
    // default the combo stays empty, and Save refuses until one is chosen.
    RefreshDefaultCombo();
    TDefRec current;
    if (DataTypes->GetDefaultDataType(current))
        cbDefaultDataType->setCurrentText(current.ListName);
    cbDefaultDataType->setFocus();
}

void TFormDataTypes::RefreshDefaultCombo()
{
    // The choice is kept by name, since positions shift: with A, B and C and C chosen, deleting A
    // moves it from index 2 to 1. A chosen type that was deleted or renamed gives -1, so the user
    // has to pick a default again.
    const QString selected = cbDefaultDataType->currentText();
    QStringList names;
    DataTypes->GetAllListNames(names);
    cbDefaultDataType->clear();
    cbDefaultDataType->addItems(names);
    cbDefaultDataType->setCurrentIndex(int(names.indexOf(selected)));
}

// Rebuilds the rows from the list and then focuses the one named Focus. A null Focus selects
// nothing, which lets the caller place the focus itself.
void TFormDataTypes::ReloadGrid(const QString& Focus)
{
    Grid->XMLText = DataTypes->GetAllDataTypesXML();
    Grid->LoadRows();
    for (int i = 0; i < Grid->RowCount(); ++i)
        if (!Focus.isNull() && Grid->CellText(Grid->Row(i), 0) == Focus)
            Grid->setCurrentIndex(Grid->IndexOfRow(Grid->Row(i)));
}

void TFormDataTypes::bAddClick()
{
    // An empty line is parsed to get the starting values of a new record.
    TDefRec record = TSLDatatypes::ParseDataTypeLine(QString());
    if (!RunDataTypeDialog(record, *DataTypes))
        return;
    DataTypes->AddDataType(record);
    RefreshDefaultCombo();
    ReloadGrid(record.ListName);
}

void TFormDataTypes::bEditClick()
{
    // The record is found by its list name, not by row number, so the grid need not follow the
    // order of the list.
    const int index = DataTypes->IndexOfListName(Grid->GetFocusedValue(u"LISTNAME"_s));
    if (index < 0 || !Grid->FocusedRow())
        return;
    TDefRec record = DataTypes->GetRecord(index);
    if (!RunDataTypeDialog(record, *DataTypes))
        return;
    // The index is still valid, as the modal dialog has the list as a const reference and does not
    // change it. The reload below uses the new name, so a renamed type keeps the focus.
    DataTypes->ReplaceDataType(index, record);
    RefreshDefaultCombo();
    ReloadGrid(record.ListName);
}

void TFormDataTypes::bDeleteClick()
{
    if (!Grid->FocusedRow())
        return;
    const int index = DataTypes->IndexOfListName(Grid->GetFocusedValue(u"LISTNAME"_s));
    if (index < 0)
        return;
    // Taken before the reload replaces the rows. The focus then goes to the row that moved up, or
    // to the new last one: after deleting row 4 of five, min(4, 3) gives 3.
    const int row = Grid->FocusedRow()->Index;
    DataTypes->DeleteDataType(index);
    ReloadGrid(QString());
    if (Grid->RowCount() > 0)
        Grid->setCurrentIndex(Grid->IndexOfRow(Grid->Row(std::min(row, Grid->RowCount() - 1))));
    RefreshDefaultCombo();
}

void TFormDataTypes::Save()
{
    const QString selected = cbDefaultDataType->currentText();
    if (selected.isEmpty())
        throw ECRVError(u"No default data type available."_s);
    // The default is part of what is written, so it has to be marked before SaveToFile.
    DataTypes->SetDefaultDataType(selected);
    DataTypes->SaveToFile(WritableDefinitionsFilePath(DBID + u".typ"_s));
}

void TFormDataTypes::done(int Result)
{
    if (Result == mrOk) {
        try {
            Save();
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
            return;
        }
    }
    TFormSimple::done(Result);
}

void ShowDataTypesDialog(const QString& DBID)
{
    // Letter case is ignored when the ids are compared. The types of another target can be edited
    // while a project is open.
    if (TCRVDataDictionary* model = GetActiveDataDictionary();
        model && model->GetDBID().compare(DBID, Qt::CaseInsensitive) == 0) {
        ShowInfoMessage(
            u"You can only manage data types when your project is closed. Please close project first."_s);
        return;
    }
    TFormDataTypes form(ApplicationMainForm(), DBID);
    form.exec();
}

void InstallTargetFileDialogs()
{
    // Callers go through these function slots and so need no include of the dialogs; the slots
    // have to be assigned before the first call.
    TargetFileCalls.ShowDataTypesDialog = ShowDataTypesDialog;
    TargetFileCalls.CreateNewTargetDBMS = CreateNewTargetDBMS;
    TargetFileCalls.ShowDCREditor = ShowDCREditor;
}
