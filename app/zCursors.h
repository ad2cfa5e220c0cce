#pragma once

#include <QCursor>

// The program's own cursors by their numbers: 5 "ENTITY", 6 "CONNECTING", 7 "SUBCATEGORY",
// 8, 9 and 12 "TEXTAREA", 10 "HANDOPEN", 11 "HANDCLOSED", 13 "HLPOINTER".
enum : int
{
    crEntity = 5,
    crConnecting = 6,
    crSubCategory = 7,
    crTextArea = 8,
    crGroupbox = 9,
    crHandOpen = 10,
    crHandClosed = 11,
    crStamp = 12,
    crHighlightPointer = 13
};

// Fills the cursor table; the first request for a cursor does it.
void LoadCustomCursors();
// The cursor with that number; the arrow for a number that has none.
QCursor CustomCursor(int Number);
