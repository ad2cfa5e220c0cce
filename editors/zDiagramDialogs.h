#pragma once

class QBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// Registers the object filter dialogs and the small diagram dialogs with the main window's calls.
void InstallDiagramDialogs();

// ---- Pieces these dialogs share
// A word-wrapped info text "lInfo" appended to Layout.
QLabel* AddInfoText(QWidget* Parent, QBoxLayout* Layout, const QString& Text);
// The buttons "Select all" (sbCheckAll) and "Deselect all" (sbUncheckAll) appended to Bar.
void AddCheckAllButtons(QWidget* Parent, QBoxLayout* Bar, QPushButton*& CheckAll, QPushButton*& UncheckAll);
