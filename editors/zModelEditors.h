#pragma once

// Assigns the calls of the model-wide editors: project options, name templates, letter case and
// the other dialogs that edit many objects at once.
void InstallModelEditors();
