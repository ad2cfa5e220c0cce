#pragma once

// Gives the main window the model tools of this folder: model check window, search and replace,
// data-type replacement, schemas, key indexes and attribute sorting.
void InstallModelTools();
