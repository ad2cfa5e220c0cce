#pragma once

#include <QString>

// Settings held by the attribute packages and the code editor, whose units are not in the tree
// yet; the application settings read and write them here until those units provide them.
inline QString PackagesBaseFolder;
inline QString CodeEditorOptions;
inline QString SyntaxStyleSettings;
