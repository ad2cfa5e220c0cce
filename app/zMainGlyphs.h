#pragma once

#include <QIcon>
#include <QString>

// The glyphs of the main window's toolbar buttons and of the object browser's nodes, drawn at
// 16 x 16 and 32 x 32 so they look the same on every desktop. An unknown name gives an empty icon.
QIcon MainGlyph(const QString& Name);

// The node images of the object browser by their index (0 relationship ... 17 rule).
QIcon BrowserImage(int Index);
