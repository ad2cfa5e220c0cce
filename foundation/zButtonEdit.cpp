/*
 * Line edits with a bound side button, two of them picking a file or a folder. A click runs the
 * picker's handler inside HandleEventErrors; the handler passes the edit to a picking helper and
 * then gives it the focus.
 */
#include "foundation/zButtonEdit.h"

#include "foundation/zDialogs.h"

#include <QFileDialog>

TCRVButtonEdit::TCRVButtonEdit(QWidget* Parent) : TCRVWithBoundButton<QLineEdit>(Parent)
{
    BoundButton()->setText(QString());
}

TCRVFilePicker::TCRVFilePicker(QWidget* Parent) : TCRVButtonEdit(Parent), m_OpenDialog(new QFileDialog(this))
{
    m_OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts the name of a file that does not exist, even in open mode.
    m_OpenDialog->setFileMode(QFileDialog::AnyFile);
    BoundButton()->setIcon(FolderButtonIcon());
    connect(BoundButton(), &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { FileButtonClick(); }); });
}

void TCRVFilePicker::FileButtonClick()
{
    // The QPointer turns null if the dialog is deleted elsewhere.
    if (m_OpenDialog)
        PickFileForEdit(this, m_OpenDialog, Filter, DefaultExt);
    if (focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus();
}

TCRVDirectoryPicker::TCRVDirectoryPicker(QWidget* Parent) : TCRVButtonEdit(Parent)
{
    BoundButton()->setIcon(FolderButtonIcon());
    connect(BoundButton(), &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { DirectoryButtonClick(); }); });
}

void TCRVDirectoryPicker::DirectoryButtonClick()
{
    PickDirectoryForEdit(this);
    if (focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus();
}
