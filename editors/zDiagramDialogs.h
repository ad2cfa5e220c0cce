#pragma once

// Registers the object filter dialogs and the small diagram dialogs with the main window's calls.
void InstallDiagramDialogs();
