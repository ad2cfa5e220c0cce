#pragma once

// Assigns the object editors' calls of the main window; run before the main window is built so
// that its commands are enabled.
void InstallObjectEditors();
