/*
 * Asks for the target of a model, one DBMS from a list or the database-independent choice, and
 * returns its identifier. SelectTargetDatabase builds the dialog, runs it and reads ChosenID after
 * OK. The constructor fills the list with names; FormShow, hung on OnShow, selects the remembered
 * choice, and done writes the current one back to the settings. The list holds names while
 * settings and callers use identifiers, so NameFromID and IDFromName translate between the two.
 */
#include "editors/frmSelectTarget.h"

#include "foundation/zDialogs.h"
#include "foundation/zGlobals.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zRegistryUtils.h"
#include "model/zTargetDatabases.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Used when the settings hold no DBID value. It takes the same lookup as a remembered identifier,
// so if the list has no such target FormShow falls back to the first row.
const char* const DefaultTargetID = "oracle11";

// A panel filled by a bevel frame that stacks its controls.
QWidget* NewBevelPanel(QWidget* Parent, const QString& Name, const QString& BevelName, QFrame*& Bevel)
{
    auto* panel = new QWidget(Parent);
    panel->setObjectName(Name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    Bevel = new QFrame(panel);
    Bevel->setObjectName(BevelName);
    Bevel->setFrameShape(QFrame::StyledPanel);
    Bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel);
    // The layout installs itself on the frame. Callers fetch it with layout() and cast it to
    // QVBoxLayout, so its type must not change here alone.
    new QVBoxLayout(Bevel);
    return panel;
}

} // namespace

QString SelectTargetRegistryKey()
{
    return RegistryRootKey + QStringLiteral("\\SelectTarget");
}

TFormSelectTarget::TFormSelectTarget(QWidget* Owner, bool TargetsOnly, const TTargetDatabases* Targets)
    : TFormSimple(Owner), m_Targets(Targets), m_TargetsOnly(TargetsOnly ? 1 : 0)
{
    setObjectName(QStringLiteral("FormSelectTarget"));
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    bHelp->hide();
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel1->layout()->addWidget(Panel2);
    auto* panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    // Each part is a bevel frame holding its option and what belongs to it.
    pTarget = NewBevelPanel(Panel2, QStringLiteral("pTarget"), QStringLiteral("bvTarget"), bvTarget);
    auto* bvTargetLayout = static_cast<QVBoxLayout*>(bvTarget->layout());
    rbTarget = new QRadioButton(QStringLiteral("Data model for specific target DBMS"), bvTarget);
    rbTarget->setObjectName(QStringLiteral("rbTarget"));
    rbTarget->setChecked(true);
    Label2 = new QLabel(QStringLiteral("Please select a target DBMS:"), bvTarget);
    Label2->setObjectName(QStringLiteral("Label2"));
    lbTargets = new QListWidget(bvTarget);
    lbTargets->setObjectName(QStringLiteral("lbTargets"));
    lbTargets->setSortingEnabled(true);
    Label2->setBuddy(lbTargets);
    bvTargetLayout->addWidget(rbTarget);
    bvTargetLayout->addWidget(Label2);
    bvTargetLayout->addWidget(lbTargets, 1);
    panelLayout->addWidget(pTarget, 1);

    pIndependent = NewBevelPanel(Panel2, QStringLiteral("pIndependent"), QStringLiteral("Bevel1"), Bevel1);
    auto* bevel1Layout = static_cast<QVBoxLayout*>(Bevel1->layout());
    rbIndependent = new QRadioButton(QStringLiteral("Database-independent data model"), Bevel1);
    rbIndependent->setObjectName(QStringLiteral("rbIndependent"));
    Label1 = new QLabel(QStringLiteral("You work with a list of portable data types and you must select the "
                                       "target DBMS when generating or altering your database."),
                        Bevel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    bevel1Layout->addWidget(rbIndependent);
    bevel1Layout->addWidget(Label1);
    bevel1Layout->addStretch(1);
    panelLayout->addWidget(pIndependent);

    // The radio buttons have different parents, so Qt's automatic exclusion does not link them.
    // The click handlers keep exactly one checked.
    connect(rbTarget, &QRadioButton::clicked, this, &TFormSelectTarget::rbTargetClick);
    connect(rbIndependent, &QRadioButton::clicked, this, &TFormSelectTarget::rbIndependentClick);
    connect(lbTargets, &QListWidget::itemDoubleClicked, this, &TFormSelectTarget::lbTargetsDblClick);

    QStringList names;
    if (m_Targets)
        m_Targets->GetNames(names, true);
    lbTargets->addItems(names);
    // The list sorts itself, so row 0 is the first name in sort order, not the first one GetNames
    // delivered.
    if (lbTargets->count() > 0)
        lbTargets->setCurrentRow(0);
    lbTargets->setEnabled(true);
    // With targets only there is nothing to choose between, so the independent half, the remaining
    // radio button and the frame around the list disappear.
    if (m_TargetsOnly) {
        pIndependent->hide();
        rbTarget->hide();
        bvTarget->setFrameShape(QFrame::NoFrame);
        resize(343, 360);
    } else {
        resize(343, 402);
    }
    OnShow = [this] { FormShow(); };
}

// Restores the remembered choice: first as a row of the list, then as the independent model, else
// as the first row.
void TFormSelectTarget::FormShow()
{
    const auto registry = OpenRegistryKey(SelectTargetRegistryKey());
    const QString remembered = ReadRegStringDef(*registry, QStringLiteral("DBID"), QLatin1String(DefaultTargetID));
    const QString name = m_Targets ? m_Targets->NameFromID(remembered) : QString();
    // MatchFixedString compares the whole text without regard to case. An empty name is not
    // searched for.
    const QList<QListWidgetItem*> found =
        name.isEmpty() ? QList<QListWidgetItem*>() : lbTargets->findItems(name, Qt::MatchFixedString);
    bool onTarget = true;
    if (!found.isEmpty()) {
        lbTargets->setCurrentItem(found.first());
    } else {
        if (lbTargets->count() > 0)
            lbTargets->setCurrentRow(0);
        const QString independent = m_Targets ? m_Targets->GetIndependentTargetID() : QString();
        // The independent half is chosen only if it is allowed, exists and equals the remembered
        // identifier. The isEmpty test matters because done can store an empty identifier, which
        // would otherwise equal a missing independent one.
        onTarget = m_TargetsOnly || independent.isEmpty() ||
                   QString::compare(remembered, independent, Qt::CaseInsensitive) != 0;
    }
    rbTarget->setChecked(onTarget);
    rbIndependent->setChecked(!onTarget);
    lbTargets->setEnabled(onTarget);
    if (onTarget)
        lbTargets->setFocus();
}

QString TFormSelectTarget::ChosenID() const
{
    if (!m_Targets)
        return QString();
    if (!m_TargetsOnly && !rbTarget->isChecked())
        return m_Targets->GetIndependentTargetID();
    const QListWidgetItem* item = lbTargets->currentItem();
    // A row can stay current after Ctrl+click has deselected it, so being current is not enough to
    // count as chosen.
    if (!item || !item->isSelected())
        return QString();
    return m_Targets->IDFromName(item->text());
}

void TFormSelectTarget::rbTargetClick()
{
    rbTarget->setChecked(true);
    rbIndependent->setChecked(false);
    lbTargets->setEnabled(true);
}

void TFormSelectTarget::rbIndependentClick()
{
    rbIndependent->setChecked(true);
    rbTarget->setChecked(false);
    lbTargets->setEnabled(false);
}

void TFormSelectTarget::lbTargetsDblClick()
{
    // Pressing the button rather than closing directly gives a double click the same effect as OK.
    bOK->click();
}

void TFormSelectTarget::done(int Result)
{
    // Every close remembers what the dialog shows, Cancel included.
    try {
        // Runs before the base class closes the dialog. After Cancel the next dialog starts from
        // this choice, though SelectTargetDatabase still returns an empty string.
        WriteRegString(SelectTargetRegistryKey(), QStringLiteral("DBID"), ChosenID());
    } catch (const std::exception&) {
        // A settings store that cannot be written costs only the remembered choice.
    }
    TFormSimple::done(Result);
}

QString SelectTargetDatabase(const QString& Caption, bool TargetsOnly, const TTargetDatabases* Targets)
{
    // Batch mode has nobody to answer, so it logs the caption with an empty choice and returns the
    // same value as Cancel.
    if (IsBatchMode()) {
        WriteBatchLine(Caption + QStringLiteral(": []"));
        return QString();
    }
    TFormSelectTarget form(ApplicationMainForm(), TargetsOnly, Targets);
    form.setWindowTitle(Caption);
    if (form.exec() != mrOk)
        return QString();
    // The form still exists after exec, so its widgets can be read. The result is also empty if OK
    // was pressed with no row selected.
    return form.ChosenID();
}
