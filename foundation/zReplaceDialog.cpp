/*
 * Builds the dialog and turns its controls into a search request. A button click goes through
 * Fire, which stores the action and then calls the owner's handler; the handler reads the texts
 * and Options() back from the dialog passed to it. The flags of Options() are put together from
 * the stored action and the current state of the controls, so they describe the request during the
 * call.
 */
#include "foundation/zReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TCRVReplaceDialog::TCRVReplaceDialog(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(tr("Replace"));
    setModal(false);

    eFind = new QLineEdit(this);
    eReplace = new QLineEdit(this);
    auto* lFind = new QLabel(tr("Fi&nd what:"), this);
    lFind->setBuddy(eFind);
    auto* lReplace = new QLabel(tr("Re&place with:"), this);
    lReplace->setBuddy(eReplace);

    chWholeWord = new QCheckBox(tr("Match &whole word only"), this);
    chMatchCase = new QCheckBox(tr("Match &case"), this);
    auto* gbDirection = new QGroupBox(tr("Direction"), this);
    // Radio buttons exclude each other among those with the same parent, so both need the group
    // box as theirs.
    rbUp = new QRadioButton(tr("&Up"), gbDirection);
    rbDown = new QRadioButton(tr("&Down"), gbDirection);
    rbDown->setChecked(true);
    auto* dirLayout = new QHBoxLayout(gbDirection);
    dirLayout->addWidget(rbUp);
    dirLayout->addWidget(rbDown);

    bFindNext = new QPushButton(tr("&Find Next"), this);
    // As the default button, it is the one Enter presses.
    bFindNext->setDefault(true);
    bReplace = new QPushButton(tr("&Replace"), this);
    bReplaceAll = new QPushButton(tr("Replace &All"), this);
    bCancel = new QPushButton(tr("Cancel"), this);

    auto* fields = new QGridLayout;
    fields->addWidget(lFind, 0, 0);
    fields->addWidget(eFind, 0, 1);
    fields->addWidget(lReplace, 1, 0);
    fields->addWidget(eReplace, 1, 1);
    fields->addWidget(chWholeWord, 2, 0, 1, 2);
    fields->addWidget(chMatchCase, 3, 0, 1, 2);
    fields->addWidget(gbDirection, 4, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(bFindNext);
    buttons->addWidget(bReplace);
    buttons->addWidget(bReplaceAll);
    buttons->addWidget(bCancel);
    buttons->addStretch();

    auto* main = new QHBoxLayout(this);
    main->addLayout(fields, 1);
    main->addLayout(buttons);

    connect(bFindNext, &QPushButton::clicked, this, [this] { Fire(frFindNext); });
    connect(bReplace, &QPushButton::clicked, this, [this] { Fire(frReplace); });
    connect(bReplaceAll, &QPushButton::clicked, this, [this] { Fire(frReplaceAll); });
    connect(bCancel, &QPushButton::clicked, this, &TCRVReplaceDialog::CloseDialog);
    connect(eFind, &QLineEdit::textChanged, this, &TCRVReplaceDialog::UpdateButtons);
    // textChanged comes only with a change, so the buttons need this first call to start disabled
    // while the search text is empty.
    UpdateButtons();
}

QString TCRVReplaceDialog::FindText() const
{
    return eFind->text();
}

void TCRVReplaceDialog::SetFindText(const QString& Text)
{
    eFind->setText(Text);
}

QString TCRVReplaceDialog::ReplaceText() const
{
    return eReplace->text();
}

void TCRVReplaceDialog::SetReplaceText(const QString& Text)
{
    eReplace->setText(Text);
}

int TCRVReplaceDialog::Options() const
{
    // Find Next with Down and Match case gives 0x02 | 0x01 | 0x08 = 0x0B. Before the first click
    // or SetOptions the action part is 0.
    int result = m_Action;
    if (rbDown->isChecked())
        result |= frDown;
    if (chWholeWord->isChecked())
        result |= frWholeWord;
    if (chMatchCase->isChecked())
        result |= frMatchCase;
    return result;
}

void TCRVReplaceDialog::SetOptions(int Value)
{
    m_Action = Value & (frFindNext | frReplace | frReplaceAll);
    rbDown->setChecked((Value & frDown) != 0);
    // Needed beside the line above: Qt ignores unchecking the checked button of an exclusive pair,
    // so Up is selected by checking it, which unchecks Down.
    rbUp->setChecked((Value & frDown) == 0);
    chWholeWord->setChecked((Value & frWholeWord) != 0);
    chMatchCase->setChecked((Value & frMatchCase) != 0);
}

void TCRVReplaceDialog::Execute()
{
    show();
    raise();
    activateWindow();
    eFind->setFocus();
    eFind->selectAll();
}

void TCRVReplaceDialog::CloseDialog()
{
    // The dialog is only hidden, so its texts and options are still there at the next Execute.
    hide();
}

void TCRVReplaceDialog::Fire(int Action)
{
    // Stored before the handler runs, since the handler learns through Options() which button was
    // pressed.
    m_Action = Action;
    if (Action == frFindNext) {
        if (OnFind)
            OnFind(this);
    } else if (OnReplace) {
        // Replace All also carries the single-replace flag, as the request is a replacement.
        if (Action == frReplaceAll)
            m_Action |= frReplace;
        OnReplace(this);
    }
}

void TCRVReplaceDialog::UpdateButtons()
{
    // Only the search text counts: an empty replacement is allowed and deletes what is found.
    const bool any = !eFind->text().isEmpty();
    bFindNext->setEnabled(any);
    bReplace->setEnabled(any);
    bReplaceAll->setEnabled(any);
}
