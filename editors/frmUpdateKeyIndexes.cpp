/*
 * Asks which kinds of key index to update, with which name templates and in which of three modes.
 * NameTemplates must be set before InitializeForm runs, since that fills the edits from it. On
 * mrOk, done validates the input and stores the templates, or shows the error and keeps the dialog
 * open. The dialog changes no indexes itself; its check boxes and GetUpdateMode hold the choice.
 */
#include "editors/frmUpdateKeyIndexes.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormUpdateKeyIndexes::TFormUpdateKeyIndexes(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormUpdateKeyIndexes"_s);
    setWindowTitle(u"Update key indexes"_s);
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    gpIndexesToUpdate = new QGroupBox(u"Key indexes to update: "_s, Panel1);
    gpIndexesToUpdate->setObjectName(u"gpIndexesToUpdate"_s);
    auto* grid = new QGridLayout(gpIndexesToUpdate);
    // Box and Edit are references to the member pointers, so each call below creates the two
    // controls and stores them in the members it names. The boxes start ticked.
    const auto row = [&](int Row, QCheckBox*& Box, const QString& BoxName, const QString& Caption,
                         QLineEdit*& Edit, const QString& EditName) {
        Box = new QCheckBox(Caption, gpIndexesToUpdate);
        Box->setObjectName(BoxName);
        Box->setChecked(true);
        Edit = new QLineEdit(gpIndexesToUpdate);
        Edit->setObjectName(EditName);
        Edit->setMinimumWidth(220);
        grid->addWidget(Box, Row, 0);
        grid->addWidget(Edit, Row, 1);
    };
    row(0, chPK, u"chPK"_s, u"Primary key index:"_s, ePKIndexNameTemplate, u"ePKIndexNameTemplate"_s);
    row(1, chAK, u"chAK"_s, u"Alternate key indexes:"_s, eAKIndexNameTemplate, u"eAKIndexNameTemplate"_s);
    row(2, chFK, u"chFK"_s, u"Foreign key indexes:"_s, eFKIndexNameTemplate, u"eFKIndexNameTemplate"_s);
    layout->addWidget(gpIndexesToUpdate);
    gpUpdateMode = new QGroupBox(u"Update mode: "_s, Panel1);
    gpUpdateMode->setObjectName(u"gpUpdateMode"_s);
    auto* modes = new QVBoxLayout(gpUpdateMode);
    const QString captions[3] = {
        u"Add missing and rebuild existing indexes (preserve index names, options and clustering setting)"_s,
        u"Add missing and rebuild existing indexes"_s, u"Delete indexes"_s};
    // The position in rbModes is the number GetUpdateMode returns, so reordering the captions
    // changes the meaning of the result: 0 rebuilds and preserves names and options, 1 rebuilds
    // without that promise, 2 deletes.
    for (int i = 0; i < 3; ++i) {
        rbModes[i] = new QRadioButton(captions[i], gpUpdateMode);
        rbModes[i]->setObjectName(u"rbMode"_s + QString::number(i));
        modes->addWidget(rbModes[i]);
    }
    layout->addWidget(gpUpdateMode);
    layout->addStretch(1);
}

void TFormUpdateKeyIndexes::InitializeForm()
{
    TFormSimple::InitializeForm();
    // Without NameTemplates the edits start empty, and a ticked type then needs a typed template
    // before OK is accepted.
    const auto value = [this](const char* Key) {
        return NameTemplates ? NameTemplates->GetValue(QLatin1String(Key)) : QString();
    };
    ePKIndexNameTemplate->setText(value("PKINDEXNAMETEMPLATE"));
    eFKIndexNameTemplate->setText(value("FKINDEXNAMETEMPLATE"));
    eAKIndexNameTemplate->setText(value("AKINDEXNAMETEMPLATE"));
    // Radio buttons with the same parent exclude each other, so once this one is checked, exactly
    // one mode stays selected.
    rbModes[0]->setChecked(true);
}

int TFormUpdateKeyIndexes::GetUpdateMode() const
{
    for (int i = 0; i < 3; ++i)
        if (rbModes[i]->isChecked())
            return i;
    // Reached when no button is checked, as before InitializeForm; the result is then the mode
    // InitializeForm would select.
    return 0;
}

void TFormUpdateKeyIndexes::ValidateAndStore()
{
    // The checks all come before the first SetValue, so refused input leaves the stored templates
    // as they were.
    if (!chPK->isChecked() && !chFK->isChecked() && !chAK->isChecked())
        throw ECRVError(
            u"No key index type selected. Please select at least one index type you want to update."_s);
    // A template is required just for a ticked type: with chFK unticked, its edit may be blank.
    if (chPK->isChecked() && ePKIndexNameTemplate->text().trimmed().isEmpty())
        throw ECRVError(u"Primary key index name template is required."_s);
    if (chFK->isChecked() && eFKIndexNameTemplate->text().trimmed().isEmpty())
        throw ECRVError(u"Foreign key index name template is required."_s);
    if (chAK->isChecked() && eAKIndexNameTemplate->text().trimmed().isEmpty())
        throw ECRVError(u"Alternate key index name template is required."_s);
    // Once the checks pass, the three templates are stored whether their types are ticked or not,
    // so an edit emptied for an unticked type also empties its stored template.
    if (NameTemplates) {
        NameTemplates->SetValue(u"PKINDEXNAMETEMPLATE"_s, ePKIndexNameTemplate->text());
        NameTemplates->SetValue(u"FKINDEXNAMETEMPLATE"_s, eFKIndexNameTemplate->text());
        NameTemplates->SetValue(u"AKINDEXNAMETEMPLATE"_s, eAKIndexNameTemplate->text());
    }
}

void TFormUpdateKeyIndexes::done(int Result)
{
    // The checks run just for mrOk, so the dialog can be cancelled with invalid input in it.
    if (Result == mrOk) {
        try {
            ValidateAndStore();
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
            // Leaving without calling the base done keeps the dialog open, with the user's input
            // still there to correct.
            return;
        }
    }
    TFormSimple::done(Result);
}
