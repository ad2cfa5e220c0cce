/*
 * Asks which version the selected project version should be compared with. The constructor works
 * out the nearest lower version from the list, sets the limits of the number field and preselects
 * a radio button; GetCompareVersion then reads the answer from whichever button is checked.
 */
#include "repository/frmCompareRepositoryProjectVersions.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TFormCompareRepositoryProjectVersions::TFormCompareRepositoryProjectVersions(QWidget* Owner, const QList<int>& Versions,
                                                                             int SelectedVersion)
    : TFormSTDDialog(Owner), m_SelectedVersion(SelectedVersion)
{
    setObjectName(u"FormCompareRepositoryProjectVersions"_s);
    setWindowTitle(u"Compare versions"_s);
    bHelp->hide();
    auto* layout = new QVBoxLayout(pMain);
    lCompare = new QLabel(u"Compare the selected project version to:"_s, pMain);
    layout->addWidget(lCompare);
    rbPreviousVersion = new QRadioButton(u"The previous version in the repository"_s, pMain);
    rbPreviousVersion->setObjectName(u"rbPreviousVersion"_s);
    layout->addWidget(rbPreviousVersion);
    auto* row = new QHBoxLayout();
    rbVersionNumber = new QRadioButton(u"Version with version number:"_s, pMain);
    rbVersionNumber->setObjectName(u"rbVersionNumber"_s);
    row->addWidget(rbVersionNumber);
    eVersionNumber = new QSpinBox(pMain);
    eVersionNumber->setObjectName(u"eVersionNumber"_s);
    row->addWidget(eVersionNumber);
    row->addStretch(1);
    layout->addLayout(row);

    int lowest = 0, highest = 0;
    if (!Versions.isEmpty()) {
        lowest = *std::min_element(Versions.begin(), Versions.end());
        highest = *std::max_element(Versions.begin(), Versions.end());
    }
    // Versions may have been deleted: the previous one is the nearest listed below.
    for (int version : Versions)
        if (version < SelectedVersion && version > m_Previous)
            m_Previous = version;
    // The range has to be set before the value: a spin box starts with 0 to 99 and would cut a
    // version 150 down to 99.
    eVersionNumber->setRange(lowest, highest);
    eVersionNumber->setValue(m_Previous >= 0 ? m_Previous : SelectedVersion);
    // Without an earlier version there is nothing to call previous.
    rbPreviousVersion->setEnabled(m_Previous >= 0);
    (m_Previous >= 0 ? rbPreviousVersion : rbVersionNumber)->setChecked(true);
    // setChecked does not emit clicked, so the number field needs this first call to match the
    // preselected button.
    RadioClick();
    connect(rbPreviousVersion, &QRadioButton::clicked, this, [this] { RadioClick(); });
    connect(rbVersionNumber, &QRadioButton::clicked, this, [this] { RadioClick(); });
    resize(360, 150);
}

void TFormCompareRepositoryProjectVersions::RadioClick()
{
    eVersionNumber->setEnabled(rbVersionNumber->isChecked());
}

int TFormCompareRepositoryProjectVersions::GetCompareVersion() const
{
    return rbPreviousVersion->isChecked() ? m_Previous : eVersionNumber->value();
}
