#pragma once

// A plain edit with a side button, and its file and folder pickers.

#include "foundation/corvanithctrls.h"

#include <QLineEdit>

#include <QFileDialog>

class TCRVButtonEdit : public TCRVWithBoundButton<QLineEdit>
{
    Q_OBJECT
public:
    explicit TCRVButtonEdit(QWidget* Parent = nullptr);
};

class TCRVFilePicker : public TCRVButtonEdit
{
    Q_OBJECT
public:
    explicit TCRVFilePicker(QWidget* Parent = nullptr);
    QFileDialog* OpenDialog() const { return m_OpenDialog; }
    // File dialog filter: descriptions and patterns alternating, separated by "|".
    QString Filter;
    QString DefaultExt;
    void FileButtonClick();

private:
    QPointer<QFileDialog> m_OpenDialog;
};

class TCRVDirectoryPicker : public TCRVButtonEdit
{
    Q_OBJECT
public:
    explicit TCRVDirectoryPicker(QWidget* Parent = nullptr);
    void DirectoryButtonClick();
};
