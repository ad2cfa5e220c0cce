/*
 * Edits the rules that convert data types of one target DBMS into those of another, stored in the
 * destination's .dcr file. ShowDCREditor lets the user choose the pair and hands it to Execute,
 * which loads the data types and rules and runs the form. The grid and the properties editor work
 * on the same rule objects, held in Rules. Rules of other sources in the same file wait in
 * OtherRules, and SaveSettings writes both lists back after sorting and checking the edited ones.
 */
#include "ddl/frmDCREdit.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zGrid.h"
#include "foundation/zPropertiesEditor.h"
#include "foundation/zRegistryUtils.h"
#include "model/zDCR.h"
#include "model/zDefinitionFiles.h"
#include "model/zSLDatatypes.h"
#include "model/zTargetDatabases.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kSelectionKey = u"\\EditDataTypeConversionRules"_s;

// Blanks around the number are accepted, as is a sign. Empty text, words and values beyond the
// range of int give false, so " 12 " passes and "3000000000" does not.
bool IsWholeNumber(const QString& Text)
{
    bool ok = false;
    Text.trimmed().toInt(&ok);
    return ok;
}

// The cast is unchecked: it holds because LoadRules and GridButtonClick put nothing but TDCRLine
// objects into these lists.
TDCRLine* RuleAt(const TCRVNamedObjectsList& List, int Index)
{
    return static_cast<TDCRLine*>(List.GetItem(Index));
}

} // namespace

// The seven fields stand in the order in which LoadRules reads them, so both must change together.
// Empty fields keep their place: "oracle10;VARCHAR2;1;4000;VARCHAR2;;" has no length or precision
// conversion. The destination id is not part of the line, since the file name carries it.
// SortRules compares rules by this text too.
QString DCRLineText(const TDCRLine& Rule)
{
    return QStringList{Rule.SourceDBID,          Rule.SourceDataType,
                       Rule.SourceLengthRangeFrom, Rule.SourceLengthRangeTo,
                       Rule.DestinationDataType,   Rule.DestinationLengthConversion,
                       Rule.DestinationPrecisionConversion}
        .join(u';');
}

// ---------------------------------------------------------------- choosing the two targets

TFormDCRSelectTypes::TFormDCRSelectTypes(QWidget* Owner) : TFormSTD(Owner)
{
    setObjectName(u"FormDCRSelectTypes"_s);
    setWindowTitle(u"Select database types"_s);
    resize(420, 200);
    bHelp->hide();
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    auto* text = new QLabel(u"You have to select a source and a destination database type in order to edit/view "
                            u"the data type conversion rules between those databases."_s,
                            Panel1);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    cbSource = new QComboBox(Panel1);
    cbSource->setObjectName(u"cbSource"_s);
    cbDestination = new QComboBox(Panel1);
    cbDestination->setObjectName(u"cbDestination"_s);
    form->addRow(u"Source database type:"_s, cbSource);
    form->addRow(u"Destination database type:"_s, cbDestination);
    layout->addLayout(form);
    layout->addStretch(1);
    TTargetDatabases targets;
    QStringList names;
    targets.GetAllNames(names);
    for (QComboBox* combo : {cbSource, cbDestination}) {
        // The blank entry stands for no choice, which SaveSettings rejects.
        combo->addItem(QString());
        combo->addItems(names);
    }
}

// The settings hold ids while the boxes show names, so both ways translate. These boxes are not
// editable, so a name missing from the list leaves the current entry unchanged.
void TFormDCRSelectTypes::LoadSettings()
{
    TFormSTD::LoadSettings();
    const std::unique_ptr<QSettings> reg = OpenRegistryKey(RegistryRootKey + kSelectionKey);
    TTargetDatabases targets;
    cbSource->setCurrentText(targets.NameFromID(ReadRegStringDef(*reg, u"SourceDBID"_s, u"oracle10"_s)));
    cbDestination->setCurrentText(targets.NameFromID(ReadRegStringDef(*reg, u"DestinationDBID"_s, u"oracle11"_s)));
}

// Both boxes are tested before anything is written, so a failure leaves the stored pair as it was.
void TFormDCRSelectTypes::SaveSettings()
{
    if (cbSource->currentText().isEmpty())
        throw ECRVError(u"Source database type not filled in."_s);
    if (cbDestination->currentText().isEmpty())
        throw ECRVError(u"Destination database type not filled in."_s);
    TTargetDatabases targets;
    WriteRegString(RegistryRootKey + kSelectionKey, u"SourceDBID"_s, targets.IDFromName(cbSource->currentText()));
    WriteRegString(RegistryRootKey + kSelectionKey, u"DestinationDBID"_s,
                   targets.IDFromName(cbDestination->currentText()));
    TFormSTD::SaveSettings();
}

// ---------------------------------------------------------------- the rule editor

TFormDCREdit::TFormDCREdit(QWidget* Owner)
    : TFormSTD(Owner), SourceDataTypes(std::make_unique<TSLDatatypes>()),
      DestinationDataTypes(std::make_unique<TSLDatatypes>()), Rules(std::make_unique<TCRVNamedObjectsList>()),
      OtherRules(std::make_unique<TCRVNamedObjectsList>())
{
    setObjectName(u"FormDCREdit"_s);
    setWindowTitle(u"Edit data type conversion rules"_s);
    resize(560, 560);
    bHelp->hide();
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    lSource = new QLabel(Panel1);
    lSource->setObjectName(u"lSource"_s);
    lDestination = new QLabel(Panel1);
    lDestination->setObjectName(u"lDestination"_s);
    lExplanation = new QLabel(u"Data type conversion rules are rules that are being used when converting from one "
                              u"database to another database. You can define source and destination data types "
                              u"and the length criteria for the source data type."_s,
                              Panel1);
    lExplanation->setWordWrap(true);
    for (QLabel* label : {lSource, lDestination, lExplanation})
        layout->addWidget(label);
    auto* host = new QWidget(Panel1);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    Grid = new TCRVGrid(host);
    Grid->setObjectName(u"Grid"_s);
    // Cells are not edited in place; a rule is changed through PropertiesEditor below the grid.
    Grid->ReadOnly = true;
    row->addWidget(Grid, 1);
    row->addSpacing(25);
    layout->addWidget(host, 1);
    auto* caption = new QLabel(u"Data type conversion rule properties"_s, Panel1);
    layout->addWidget(caption);
    lNoRule = new QLabel(u"No conversion rule selected."_s, Panel1);
    lNoRule->setObjectName(u"lNoRule"_s);
    lNoRule->setAlignment(Qt::AlignCenter);
    layout->addWidget(lNoRule);
    PropertiesEditor = new TPropertiesEditor(Panel1);
    PropertiesEditor->setObjectName(u"PropertiesEditor"_s);
    PropertiesEditor->setMinimumHeight(170);
    layout->addWidget(PropertiesEditor);
    Grid->SetRowObjectClass(ClassOf<TDCRLine>());
    // The grid borrows the list and the form owns it; the destructor undoes this link.
    Grid->Objects = Rules.get();
    Grid->SetVisibleButtons(TCRVGrid::gbAdd | TCRVGrid::gbDelete);
    Grid->SetAddButtonHint(u"Add rule"_s);
    Grid->SetDeleteButtonHint(u"Delete rule"_s);
    // The handler runs inside HandleEventErrors because it is called from a widget event, where an
    // exception should not travel on into Qt.
    Grid->OnButtonClick = [this](QObject* Sender) { HandleEventErrors([this, Sender] { GridButtonClick(Sender); }); };
    Grid->OnValueChanged = [this](QObject*) { Grid->RepaintRow(Grid->FocusedRow()); };
    // The editor changes the rule object directly, so the grid has nothing to reload, only to
    // repaint.
    PropertiesEditor->OnAfterChange = [this](QObject*, TCRVNamedObject*, const QString&, const QString&) {
        Grid->viewport()->update();
    };
    // Keeps the editor on the focused row. When no rule is focused the cast gives nullptr, and
    // SelectRule shows the "no rule" text.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { SelectRule(dynamic_cast<TDCRLine*>(Grid->GetFocusedObject())); });
}

// Rules is destroyed right after this body, but the child widgets live until the base class
// destructor. The links are cut here so that neither widget holds a freed rule in between.
TFormDCREdit::~TFormDCREdit()
{
    Grid->Objects = nullptr;
    PropertiesEditor->SetEditObject(nullptr);
}

// Prepares the form for one pair of targets and runs it; true means it was closed with OK. Loading
// comes before the columns and edit items because the pick lists are made from the loaded data
// types.
bool TFormDCREdit::Execute(const QString& ASourceDBID, const QString& ADestinationDBID, const QString& ASourceName,
                           const QString& ADestinationName)
{
    SourceDBID = ASourceDBID;
    DestinationDBID = ADestinationDBID;
    SourceName = ASourceName;
    DestinationName = ADestinationName;
    // The ids become parts of file names below, so they are checked before any path is built.
    for (const QString& id : {SourceDBID, DestinationDBID})
        if (!IsPlainFileName(id))
            throw ECRVError(u"Invalid target DBMS id \"%1\": it cannot name a definition file."_s.arg(id));
    SourceDataTypes->LoadFromFile(DefinitionsFilePath(SourceDBID + u".typ"_s));
    DestinationDataTypes->LoadFromFile(DefinitionsFilePath(DestinationDBID + u".typ"_s));
    lSource->setText(u"Source: "_s + SourceName);
    lDestination->setText(u"Destination: "_s + DestinationName);
    Grid->AddColumn(SourceName + u" data type"_s, u"Source"_s, 200, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->AddColumn(DestinationName + u" data type"_s, u"Destination"_s, 200, TCRVGrid::ckReadOnly, QString(),
                    QString());
    QStringList source;
    SourceDataTypes->GetAllListNames(source);
    QStringList destination;
    DestinationDataTypes->GetAllListNames(destination);
    constexpr quint8 edit = TPropertiesEditor::ekEdit;
    constexpr quint8 list = TPropertiesEditor::ekPickList;
    PropertiesEditor->AddEditItem(1, 1, 0, SourceName + u" data type"_s, u"SourceDataType"_s, list, source.join(u','));
    PropertiesEditor->AddEditItem(1, 2, 0, u"Length range from"_s, u"SourceLengthRangeFrom"_s, edit, QString());
    PropertiesEditor->AddEditItem(1, 3, 0, u"Length range to"_s, u"SourceLengthRangeTo"_s, edit, QString());
    PropertiesEditor->AddEditItem(1, 4, 0, DestinationName + u" data type"_s, u"DestinationDataType"_s, list,
                                  destination.join(u','));
    PropertiesEditor->AddEditItem(1, 5, 0, u"Length conversion"_s, u"DestinationLengthConversion"_s, edit, QString());
    PropertiesEditor->AddEditItem(1, 6, 0, u"Precision conversion"_s, u"DestinationPrecisionConversion"_s, edit,
                                  QString());
    // The order matters: sorting needs the loaded rules, the rows follow the sorted list, and
    // SelectRule needs the rows to focus one.
    LoadRules();
    SortRules();
    Grid->LoadRows();
    SelectRule(Rules->Count() > 0 ? RuleAt(*Rules, 0) : nullptr);
    return exec() == mrOk;
}

// Fills Rules with the rules whose source is SourceDBID and OtherRules with the rest. Both are
// emptied first, so a destination without a .dcr file simply starts with no rules.
void TFormDCREdit::LoadRules()
{
    Rules->ClearAndFree();
    OtherRules->ClearAndFree();
    const QString file = DefinitionsFilePath(DestinationDBID + u".dcr"_s);
    if (!QFileInfo::exists(file))
        return;
    for (const QString& line : ReadTextFileLines(file)) {
        // Skips blank lines and the heading, which is recognized by its first word.
        if (line.trimmed().isEmpty() || line.startsWith(u"Source"_s))
            continue;
        QStringList fields = line.split(u';');
        // Short lines are filled up so that the seven fields below can be read: "oracle10;DATE"
        // gets five empty ones. Fields after the seventh are ignored.
        while (fields.size() < 7)
            fields << QString();
        // The comparison is exact, including case. A rule that does not match is kept for saving
        // but not shown.
        const bool own = fields[0] == SourceDBID;
        auto rule = std::make_unique<TDCRLine>(own ? Rules.get() : OtherRules.get());
        rule->SourceDataTypes = SourceDataTypes.get();
        rule->SourceDBID = fields[0];
        rule->SourceDataType = fields[1];
        rule->SourceLengthRangeFrom = fields[2];
        rule->SourceLengthRangeTo = fields[3];
        rule->DestinationDataType = fields[4];
        rule->DestinationLengthConversion = fields[5];
        rule->DestinationPrecisionConversion = fields[6];
        rule->DestinationDBID = DestinationDBID;
        (own ? Rules : OtherRules)->Add(std::move(rule));
    }
}

void TFormDCREdit::SortRules()
{
    // Stable: rules that compare equal keep their order.
    QList<TCRVNamedObject*> items = Rules->Items();
    // The sort runs on a copy of the pointers, because the list itself is rearranged through Move.
    std::stable_sort(items.begin(), items.end(), [](TCRVNamedObject* A, TCRVNamedObject* B) {
        return TSLDataTypeConversionRules::CompareConversionRules(DCRLineText(*static_cast<TDCRLine*>(A)),
                                                                  DCRLineText(*static_cast<TDCRLine*>(B))) < 0;
    });
    // Positions below i are final, so each rule is found at i or later and moved forward. To turn
    // A, B, C into C, A, B, the first step moves C from 2 to 0 and the others are then in place.
    // The rule objects stay the same, so pointers to them remain valid.
    for (int i = 0; i < items.size(); ++i)
        Rules->Move(Rules->IndexOf(items[i]), i);
}

// Shows Rule in the editor, or the "no rule" text for nullptr.
void TFormDCREdit::SelectRule(TDCRLine* Rule)
{
    // Focusing a row raises currentRowChanged, which calls this method again; comparing with the
    // focused object keeps that from going on.
    if (Rule && Grid->GetFocusedObject() != Rule)
        Grid->FocusRowOfObject(Rule);
    PropertiesEditor->SetEditObject(Rule);
    PropertiesEditor->ReadValues();
    PropertiesEditor->setVisible(Rule);
    lNoRule->setVisible(!Rule);
}

// Adds or deletes a rule in memory; the file changes only in SaveSettings. A new rule stands where
// Add puts it until the next sort.
void TFormDCREdit::GridButtonClick(QObject* Sender)
{
    if (Sender == Grid->AddButton) {
        auto rule = std::make_unique<TDCRLine>(Rules.get());
        rule->SourceDataTypes = SourceDataTypes.get();
        rule->SourceDBID = SourceDBID;
        QStringList names;
        SourceDataTypes->GetAllListNames(names);
        // Proposes the first source data type; value(0) gives an empty text when there is none,
        // where an index would fail.
        rule->SourceDataType = names.value(0);
        rule->DestinationDBID = DestinationDBID;
        TDCRLine* added = Rules->Add(std::move(rule));
        // The row has to exist before SelectRule can focus it.
        Grid->LoadRows();
        SelectRule(added);
    } else if (Sender == Grid->DeleteButton) {
        auto* rule = dynamic_cast<TDCRLine*>(Grid->GetFocusedObject());
        if (!rule)
            return;
        // Taken before the deletion, as the rule can no longer be looked up afterwards.
        const int index = Rules->IndexOf(rule);
        // The editor must let go of the rule before DeleteObject removes it.
        PropertiesEditor->SetEditObject(nullptr);
        Rules->DeleteObject(rule);
        Grid->LoadRows();
        // Selects the rule that moved up, or else the new last one. Of three rules, deleting index
        // 1 selects the former third, now at 1; deleting index 2 also selects index 1.
        SelectRule(index < Rules->Count() ? RuleAt(*Rules, index)
                                          : Rules->Count() > 0 ? RuleAt(*Rules, Rules->Count() - 1) : nullptr);
    }
}

// Checks the edited rules one by one and writes the file only when all have passed, so a failed
// check leaves the file untouched.
void TFormDCREdit::SaveSettings()
{
    // The duplicate test below looks only at the next rule, so it depends on this order. The rows
    // are reloaded to match it.
    SortRules();
    Grid->LoadRows();
    for (int i = 0; i < Rules->Count(); ++i) {
        TDCRLine* rule = RuleAt(*Rules, i);
        // Focuses the faulty rule before throwing, so the user sees which one the message is
        // about.
        auto fail = [&](const QString& Text) {
            SelectRule(rule);
            throw ECRVError(Text);
        };
        // The last rule has no neighbour to compare with. The texts are compared as typed, so
        // ranges starting at "1" and "01" count as different.
        if (i + 1 < Rules->Count()) {
            const TDCRLine* next = RuleAt(*Rules, i + 1);
            if (rule->SourceDataType == next->SourceDataType &&
                rule->SourceLengthRangeFrom == next->SourceLengthRangeFrom &&
                rule->SourceLengthRangeTo == next->SourceLengthRangeTo)
                fail(u"Duplicate source data type part found."_s);
        }
        if (rule->SourceDataType.isEmpty())
            fail(u"\"Source data type\" must be specified."_s);
        if (rule->DestinationDataType.isEmpty())
            fail(u"\"Destination data type\" must be specified."_s);
        const QString from = rule->SourceLengthRangeFrom;
        const QString to = rule->SourceLengthRangeTo;
        // Applies only when both ends are whole numbers: 10 to 5 fails, 5 to 5 passes, and an open
        // end is not compared.
        if (IsWholeNumber(from) && IsWholeNumber(to) && from.trimmed().toInt() > to.trimmed().toInt())
            fail(u"\"Length range from\" may not be larger than \"Length range to\"."_s);
        // A word in place of the lower bound stands alone: "max" with an empty upper bound passes,
        // "max" with "100" does not.
        if (!from.isEmpty() && !IsWholeNumber(from) && !to.isEmpty())
            fail(u"\"Length range from\" filled with non-numeric, then \"Length range to\" must be blank."_s);
    }
    // The file is rewritten as a whole, heading first, then the edited rules, then those of other
    // sources. Leaving out OtherRules would delete them from the file.
    QStringList lines = {TSLDataTypeConversionRules::HeaderLine};
    for (TCRVNamedObjectsList* list : {Rules.get(), OtherRules.get()})
        for (int i = 0; i < list->Count(); ++i)
            lines << DCRLineText(*RuleAt(*list, i));
    WriteTextFileLines(WritableDefinitionsFilePath(DestinationDBID + u".dcr"_s), lines);
    // Comes last, so it is skipped when a check throws.
    TFormSTD::SaveSettings();
}

// Cancelling the choice of targets ends here without opening the editor. The result of Execute is
// not needed, because SaveSettings does the writing.
void ShowDCREditor()
{
    TFormDCRSelectTypes select(ApplicationMainForm());
    if (select.exec() != mrOk)
        return;
    TTargetDatabases targets;
    const QString source = select.cbSource->currentText();
    const QString destination = select.cbDestination->currentText();
    TFormDCREdit editor(ApplicationMainForm());
    editor.Execute(targets.IDFromName(source), targets.IDFromName(destination), source, destination);
}
