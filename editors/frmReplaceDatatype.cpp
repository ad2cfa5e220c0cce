/*
 * Lets the user choose a data type or domain to look for and one to put in its place, then applies
 * the swap to the active model. LoadSettings fills both combos from the model, with domains marked
 * by a leading '@', and UpdateControls keeps the length and precision controls in step with the
 * chosen entries. FindAndReplaceDataType drives the sequence: it runs the dialog, copies the
 * choices out through Options, collects the hits, shows them for ticking and changes the ticked
 * ones.
 */
#include "editors/frmReplaceDatatype.h"

#include "editors/frmListResults.h"
#include "foundation/zErrors.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zSLDatatypes.h"
#include "projects/zProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QSpinBox* NumberEdit(QWidget* Parent, const QString& Name)
{
    auto* edit = new QSpinBox(Parent);
    edit->setObjectName(Name);
    // A QSpinBox stops at 99 unless told otherwise, so without this a length such as 255 would be
    // cut to 99.
    edit->setRange(0, 9999);
    return edit;
}

QCheckBox* Check(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* box = new QCheckBox(Caption, Parent);
    box->setObjectName(Name);
    return box;
}

// Enables a box with its edit by a capability; the edit is read-only while the box is ticked.
void Enable(QCheckBox* Box, QSpinBox* Edit, bool Capable)
{
    // The tick itself is left alone, so a box greyed out for one type shows its old state again
    // once a capable type is chosen.
    Box->setEnabled(Capable);
    Edit->setReadOnly(!Capable || Box->isChecked());
}

} // namespace

TFormReplaceDataType::TFormReplaceDataType(QWidget* Owner, TCRVDataDictionary* AModel)
    : TFormSTD(Owner), m_Model(AModel)
{
    setObjectName(u"FormReplaceDataType"_s);
    setWindowTitle(u"Search & replace data types"_s);
    bOK->setText(u"Search and replace data types..."_s);
    bOK->setMinimumWidth(bOK->fontMetrics().horizontalAdvance(bOK->text()) + 24);
    bHelp->hide();
    resize(420, 470);
    // The cast relies on the base form having given Panel1 a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());

    gbSearchFor = new QGroupBox(u"Search for data type: "_s, Panel1);
    gbSearchFor->setObjectName(u"gbSearchFor"_s);
    auto* search = new QFormLayout(gbSearchFor);
    cbSearchDataType = new QComboBox(gbSearchFor);
    cbSearchDataType->setObjectName(u"cbSearchDataType"_s);
    eSearchLength = NumberEdit(gbSearchFor, u"eSearchLength"_s);
    chIgnoreLength = Check(gbSearchFor, u"chIgnoreLength"_s, u"Ignore length"_s);
    eSearchPrecision = NumberEdit(gbSearchFor, u"eSearchPrecision"_s);
    chIgnorePrecision = Check(gbSearchFor, u"chIgnorePrecision"_s, u"Ignore precision"_s);
    search->addRow(u"Data type:"_s, cbSearchDataType);
    search->addRow(u"Length:"_s, eSearchLength);
    search->addRow(QString(), chIgnoreLength);
    search->addRow(u"Precision:"_s, eSearchPrecision);
    search->addRow(QString(), chIgnorePrecision);
    layout->addWidget(gbSearchFor);

    gbReplaceBy = new QGroupBox(u"Replace by data type: "_s, Panel1);
    gbReplaceBy->setObjectName(u"gbReplaceBy"_s);
    auto* replace = new QFormLayout(gbReplaceBy);
    cbReplaceDataType = new QComboBox(gbReplaceBy);
    cbReplaceDataType->setObjectName(u"cbReplaceDataType"_s);
    eReplaceLength = NumberEdit(gbReplaceBy, u"eReplaceLength"_s);
    chPreserveLength = Check(gbReplaceBy, u"chPreserveLength"_s, u"Preserve length"_s);
    eReplacePrecision = NumberEdit(gbReplaceBy, u"eReplacePrecision"_s);
    chPreservePrecision = Check(gbReplaceBy, u"chPreservePrecision"_s, u"Preserve precision"_s);
    replace->addRow(u"Data type:"_s, cbReplaceDataType);
    replace->addRow(u"Length:"_s, eReplaceLength);
    replace->addRow(QString(), chPreserveLength);
    replace->addRow(u"Precision:"_s, eReplacePrecision);
    replace->addRow(QString(), chPreservePrecision);
    layout->addWidget(gbReplaceBy);

    gbAdditionalOptions = new QGroupBox(u"Additional options: "_s, Panel1);
    gbAdditionalOptions->setObjectName(u"gbAdditionalOptions"_s);
    auto* more = new QVBoxLayout(gbAdditionalOptions);
    chReplaceInDomains = Check(gbAdditionalOptions, u"chReplaceInDomains"_s,
                               u"Search and replace data type in domains also"_s);
    more->addWidget(chReplaceInDomains);
    layout->addWidget(gbAdditionalOptions);
    layout->addStretch(1);

    // A new entry in either combo can change what both sides allow, so one handler recomputes the
    // whole state.
    for (QComboBox* combo : {cbSearchDataType, cbReplaceDataType})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    for (QCheckBox* box : {chIgnoreLength, chIgnorePrecision, chPreserveLength, chPreservePrecision})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

void TFormReplaceDataType::LoadSettings()
{
    // The type names are kept in a member because UpdateControls needs them to tell a real type
    // from a domain entry.
    DataTypeNames.clear();
    if (m_Model && m_Model->DataTypes)
        m_Model->DataTypes->GetAllListNames(DataTypeNames);
    DataTypeNames.sort();
    QStringList domains;
    if (m_Model) {
        QList<TCRVDomain*> list;
        m_Model->GetDomains(list);
        // The '@' prefix is the only mark of a domain in the combos: a domain Money is listed as
        // "@Money", and UpdateControls strips one character to look it up.
        for (TCRVDomain* d : list)
            domains << u'@' + d->GetName();
    }
    // Domains are sorted by themselves, ignoring case, and appended after the types, so the types
    // stay together at the top.
    std::sort(domains.begin(), domains.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    for (QComboBox* combo : {cbSearchDataType, cbReplaceDataType}) {
        // Clearing and refilling would emit currentIndexChanged several times with half-filled
        // lists; the signals are blocked and UpdateControls runs once after both combos are ready.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(DataTypeNames + domains);
        combo->setCurrentIndex(0);
    }
    UpdateControls();
    ArrangeButtons();
}

// Recomputes every length and precision control from the two combo texts. The general rule by
// capability comes first, and the stricter rule for domains then overrides it, so the two parts
// must keep this order.
void TFormReplaceDataType::UpdateControls()
{
    QString search = cbSearchDataType->currentText();
    // A domain is looked up by the capabilities of its underlying type. An unknown domain, or one
    // without a type, keeps its '@' name for the lookup.
    if (!DataTypeNames.contains(search) && search.startsWith(u'@') && m_Model)
        if (TCRVDomain* domain = m_Model->FindDomainByName(search.mid(1)); domain && domain->DataType)
            search = domain->DataType->DataType;
    // Without a model or its type list the capability set is empty, which greys the boxes and
    // makes the edits read-only.
    const auto capabilities = [this](const QString& Name) {
        return m_Model && m_Model->DataTypes ? m_Model->DataTypes->GetCapabilities(Name)
                                             : TDataTypeCapabilities();
    };
    const TDataTypeCapabilities searchCaps = capabilities(search);
    Enable(chIgnoreLength, eSearchLength, searchCaps.Contains(dcLength));
    Enable(chIgnorePrecision, eSearchPrecision, searchCaps.Contains(dcPrecision));
    // The name is not resolved to a domain's type here, because a domain on this side has its
    // controls locked below in any case.
    const TDataTypeCapabilities replaceCaps = capabilities(cbReplaceDataType->currentText());
    Enable(chPreserveLength, eReplaceLength, replaceCaps.Contains(dcLength));
    Enable(chPreservePrecision, eReplacePrecision, replaceCaps.Contains(dcPrecision));
    // A domain brings its own length and precision, so the four controls of that side are unticked
    // and locked.
    const auto domainSide = [](QCheckBox* A, QSpinBox* EditA, QCheckBox* B, QSpinBox* EditB) {
        for (QCheckBox* box : {A, B}) {
            // setChecked would emit toggled and call UpdateControls again from inside itself.
            const QSignalBlocker block(box);
            box->setChecked(false);
            box->setEnabled(false);
        }
        EditA->setReadOnly(true);
        EditB->setReadOnly(true);
    };
    if (cbSearchDataType->currentText().startsWith(u'@'))
        domainSide(chIgnoreLength, eSearchLength, chIgnorePrecision, eSearchPrecision);
    if (cbReplaceDataType->currentText().startsWith(u'@'))
        domainSide(chPreserveLength, eReplaceLength, chPreservePrecision, eReplacePrecision);
}

TReplaceDataTypeOptions TFormReplaceDataType::Options() const
{
    TReplaceDataTypeOptions o;
    o.SearchType = cbSearchDataType->currentText();
    o.ReplaceType = cbReplaceDataType->currentText();
    // A greyed box can still carry a tick from an earlier type, so only an enabled one counts.
    o.IgnoreLength = chIgnoreLength->isEnabled() && chIgnoreLength->isChecked();
    o.IgnorePrecision = chIgnorePrecision->isEnabled() && chIgnorePrecision->isChecked();
    o.SearchLength = eSearchLength->value();
    o.SearchPrecision = eSearchPrecision->value();
    o.PreserveLength = chPreserveLength->isChecked();
    o.PreservePrecision = chPreservePrecision->isChecked();
    o.ReplaceLength = eReplaceLength->value();
    o.ReplacePrecision = eReplacePrecision->value();
    o.ReplaceInDomains = chReplaceInDomains->isChecked();
    return o;
}

// Returns quietly without an active project and model or when the dialog is cancelled, and throws
// ECRVError when nothing matches.
void FindAndReplaceDataType()
{
    TCRVProject* project = GetActiveProject();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!project || !model)
        return;
    // The options are declared outside the inner block so that they outlive the dialog, which is
    // destroyed before the search starts and the result list opens.
    TReplaceDataTypeOptions options;
    {
        TFormReplaceDataType form(QApplication::activeWindow(), model);
        if (form.exec() != mrOk)
            return;
        options = form.Options();
    }
    TCRVNamedObjectsList hits;
    CollectDataTypeHits(*model, options, hits);
    if (hits.Count() == 0)
        throw ECRVError(u"No matching data types found."_s);
    // Closing the result list without accepting it changes nothing. Otherwise only hits whose
    // Selected flag is set are replaced, and list items of another class are skipped by the cast.
    if (ShowDataTypeResults(hits))
        for (TCRVNamedObject* item : hits.Items())
            if (auto* hit = dynamic_cast<TCRVSearchReplaceObject*>(item); hit && hit->Selected)
                ReplaceDataType(hit->FoundObject, options, *model);
    // Runs after a cancelled result list too, as only the replacement loop depends on the answer.
    project->RefreshAllDiagrams();
}
