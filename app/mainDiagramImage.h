#pragma once

class TCRVDiagram;

// The commands that turn the current diagram into a picture. Both raise ECRVError with the
// message the user sees.
// Puts the selected shapes on the clipboard as a bitmap (and as a PNG image).
void CopyDiagramAsImage(TCRVDiagram* Diagram);
// Asks the options, the file and the size, writes the image and opens it.
void ExportDiagramImage(TCRVDiagram* Diagram);
