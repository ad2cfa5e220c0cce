#pragma once

#include <QString>

// The modal code editor on a text, with the stored editor settings: the edited text when closed
// with OK, else Text unchanged. A batch run shows nothing and answers Text.
QString EditTextWithCaption(const QString& Text, const QString& Caption);
// EditTextWithCaption with the caption "Text editor".
QString EditTextInEditor(const QString& Text);
// The file's text in the editor, captioned "File : " and the name; what is edited is not kept.
void ShowFileInTextViewer(const QString& FileName);
void ShowFileInTextEditor(const QString& FileName);
