#pragma once

// Registers the layout, print preview and page setup dialogs with the main window's calls.
void InstallLayoutAndPrintDialogs();

#include <functional>

// Runs the OK step of a dialog; a refusal (ECRVError) is shown and the dialog stays open.
bool SavedOrRefused(const std::function<void()>& Save);
