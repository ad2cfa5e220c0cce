#pragma once

// Assigns the comparison calls of the main window (the differences window, the compare options
// dialog and the summary). Called once before the main window is created.
void InstallComparisonWindows();
