/*
 * Lets the user pick two versions by label and works out the target they are compared for. Each
 * label is looked up in Versions, while the current version caption stands for the model itself,
 * whose target is ActiveDBID. A change in either version box runs UpdateDatabaseType, which sets
 * and locks the type box when one version has a real target. The owner has to set TargetDatabases,
 * Versions and ActiveDBID before labels are chosen, since the lookups read them each time.
 */
#include "compare/framCompareVersions.h"

#include "model/zModelConsts.h"
#include "model/zTargetDatabases.h"
#include "projects/zVersions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Label is handed back only where the caller needs it later: the type row keeps its label so that
// label and box can be hidden together.
QComboBox* Row(QWidget* Parent, QGridLayout* Grid, int Row, const QString& Caption, QLabel** Label = nullptr)
{
    auto* label = new QLabel(Caption, Parent);
    auto* combo = new QComboBox(Parent);
    combo->setEditable(false);
    Grid->addWidget(label, Row, 0);
    Grid->addWidget(combo, Row, 1);
    if (Label)
        *Label = label;
    return combo;
}

} // namespace

TFrameCompareVersions::TFrameCompareVersions(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(u"FrameCompareVersions"_s);
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    cbDatabaseType = Row(this, grid, 0, u"Database type:"_s, &lDatabaseType);
    cbToVersion = Row(this, grid, 1, u"To version:"_s);
    cbFromVersion = Row(this, grid, 2, u"From version:"_s);
    grid->setRowStretch(3, 1);
    for (QComboBox* versions : {cbToVersion, cbFromVersion})
        connect(versions, &QComboBox::currentIndexChanged, this, [this] { UpdateDatabaseType(); });
}

void TFrameCompareVersions::SetDatabaseTypeVisible(bool Value)
{
    lDatabaseType->setVisible(Value);
    cbDatabaseType->setVisible(Value);
}

void TFrameCompareVersions::SetDatabaseTypes(const QStringList& Names)
{
    cbDatabaseType->clear();
    cbDatabaseType->addItems(Names);
}

void TFrameCompareVersions::SetDatabaseTypeEnabled(bool Value)
{
    cbDatabaseType->setEnabled(Value);
}

// An ID whose name is not in the list also clears the selection, because findText then returns -1.
void TFrameCompareVersions::SetDBID(const QString& DBID)
{
    if (DBID.isEmpty() || !TargetDatabases) {
        cbDatabaseType->setCurrentIndex(-1);
        return;
    }
    cbDatabaseType->setCurrentIndex(cbDatabaseType->findText(TargetDatabases->GetByID(DBID).Name));
}

QString TFrameCompareVersions::GetDBID() const
{
    const QString name = cbDatabaseType->currentText();
    if (name.isEmpty() || !TargetDatabases)
        return QString();
    return TargetDatabases->GetByName(name).ID;
}

// The blocker keeps clear and addItems from running UpdateDatabaseType on a half-filled box.
// Afterwards the first label is current without a signal, and choosing that same label again sends
// none either, so the type has to be updated by an explicit call.
void TFrameCompareVersions::SetFromVersionItems(const QStringList& Labels)
{
    const QSignalBlocker blocker(cbFromVersion);
    cbFromVersion->clear();
    cbFromVersion->addItems(Labels);
}

void TFrameCompareVersions::SetToVersionItems(const QStringList& Labels)
{
    const QSignalBlocker blocker(cbToVersion);
    cbToVersion->clear();
    cbToVersion->addItems(Labels);
}

void TFrameCompareVersions::SetFromVersion(const QString& Label)
{
    cbFromVersion->setCurrentIndex(cbFromVersion->findText(Label));
}

void TFrameCompareVersions::SetToVersion(const QString& Label)
{
    cbToVersion->setCurrentIndex(cbToVersion->findText(Label));
}

QString TFrameCompareVersions::GetFromVersionLabel() const
{
    return cbFromVersion->currentText();
}

QString TFrameCompareVersions::GetToVersionLabel() const
{
    return cbToVersion->currentText();
}

// Null stands for the current model: the number getters turn it into an empty string and
// DBIDOfLabel into ActiveDBID.
const TCRVVersionInfo* TFrameCompareVersions::VersionOfLabel(const QString& Label) const
{
    return Versions && Label != CurrentVersionCaption ? Versions->FindByLabel(Label) : nullptr;
}

QString TFrameCompareVersions::GetFromVersionNumber() const
{
    const TCRVVersionInfo* version = VersionOfLabel(GetFromVersionLabel());
    return version ? version->VersionNumber : QString();
}

QString TFrameCompareVersions::GetToVersionNumber() const
{
    const TCRVVersionInfo* version = VersionOfLabel(GetToVersionLabel());
    return version ? version->VersionNumber : QString();
}

QString TFrameCompareVersions::DBIDOfLabel(const QString& Label) const
{
    const TCRVVersionInfo* version = VersionOfLabel(Label);
    return version ? version->DBID : ActiveDBID;
}

QString TFrameCompareVersions::GetFromVersionDBID() const
{
    return DBIDOfLabel(GetFromVersionLabel());
}

QString TFrameCompareVersions::GetToVersionDBID() const
{
    return DBIDOfLabel(GetToVersionLabel());
}

// A target no definition describes any longer (its file was deleted) cannot fix the type: the
// user picks one, as for a target-independent version, instead of the choice failing.
bool TFrameCompareVersions::IsIndependent(const QString& DBID) const
{
    // The name test comes first, so GetByID is asked only for an ID that has a name.
    if (!TargetDatabases || TargetDatabases->NameFromID(DBID).isEmpty())
        return true;
    return TargetDatabases->GetByID(DBID).TargetType == ttDatabaseIndependent;
}

// The from-version wins when both have real targets. With an independent from-version and a
// PostgreSQL to-version, the box is locked on PostgreSQL; with two independent ones it is unlocked
// and keeps its present choice.
void TFrameCompareVersions::UpdateDatabaseType()
{
    const QString from = GetFromVersionDBID();
    const QString to = GetToVersionDBID();
    const bool fromIndependent = IsIndependent(from);
    const bool toIndependent = IsIndependent(to);
    SetDatabaseTypeEnabled(fromIndependent && toIndependent);
    if (!fromIndependent)
        SetDBID(from);
    else if (!toIndependent)
        SetDBID(to);
}
