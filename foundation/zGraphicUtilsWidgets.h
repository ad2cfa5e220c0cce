#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

// The window half of the drawing helpers: fonts of forms and the placing of controls.

// The program's main window: the first top-level QMainWindow; nothing before it exists.
QWidget* ApplicationMainForm();
// Gives every widget of Obj's tree whose font differs from the main window's that font's family
// and size; its styles stay. Nothing happens without Obj or a main window.
void ApplyApplicationFont(QObject* Obj);
// The control becomes as wide as Text in its font plus 32, then shows Text.
void SetCaptionAndFitWidth(QWidget* Control, const QString& Text);
// A window is centred on the primary screen, any other control in its parent; never above or left
// of 0.
void CenterControl(QWidget* Control);
// Centres a control with a parent horizontally in it.
void CenterControlHorizontally(QWidget* Control);
