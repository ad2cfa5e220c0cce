#pragma once

class TCRVDataDictionary;
class TCRVProject;
class TCRVUndoList;
struct TCompareFlowCalls;

// Assigns the comparison calls of the main window (the differences window, the compare options
// dialog, the summary and the compare flows). Called once before the main window is created.
void InstallComparisonWindows();

// The windows and questions of the compare flows on screen.
TCompareFlowCalls WindowCompareFlowCalls();

// Rebuilds the project from Result, its settings and diagrams kept, inside one undo action of
// List ("update model"): the top-level objects that go, change or come are recorded, so one undo
// gives the model back.
void ReplaceModelWithUndo(TCRVUndoList* List, TCRVProject* Project, TCRVDataDictionary& Result);
