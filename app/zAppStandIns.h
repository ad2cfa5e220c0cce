#pragma once

#include <QString>

// Settings held by units of the model and of the code editor that are not in the tree yet; the
// application settings read and write them here until those units provide them.
inline QString PackagesBaseFolder;
inline bool FKPropagateOnDelete = true;
inline bool AutoCreateFK = true;
inline quint8 NameConflictResolution = 0;
inline QString FKColumnNameTemplate = QStringLiteral("%columnname%");
inline QString CodeEditorOptions;
inline QString SyntaxStyleSettings;
