#pragma once

#include <QIcon>
#include <QString>

// The 16 x 16 button glyphs of the editor and grid toolbars, by their resource names
// ("EDITOROPEN", "GRID_ADDROW", "XMLGRID_UP", ...). The desktop theme's icon is used where it has
// one; otherwise the glyph is drawn. An unknown name gives an empty icon.
QIcon LoadGlyph(const QString& Name);
