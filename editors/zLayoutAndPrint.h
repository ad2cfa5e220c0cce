#pragma once

// Registers the layout, print preview and page setup dialogs with the main window's calls.
void InstallLayoutAndPrintDialogs();
