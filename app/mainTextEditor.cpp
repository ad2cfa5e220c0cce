// The modal text editor and file viewer that several commands open.
#include "app/main.h"

#include "foundation/frmExtendedEditor.h"
#include "foundation/zDialogs.h"
#include "foundation/zEditor.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGraphicUtilsWidgets.h"

using namespace Qt::StringLiterals;

// Blocks until the dialog closes. Cancelling returns the original text, so callers cannot tell it
// from accepting without changes. In batch mode no window is created and the text comes back as it
// was.
QString EditTextWithCaption(const QString& Text, const QString& Caption)
{
    if (IsBatchMode())
        return Text;
    TFormExtendedEditor form(ApplicationMainForm());
    form.setWindowTitle(Caption);
    form.Editor->ApplySettings();
    form.Editor->Memo->setText(Text);
    return form.exec() == QDialog::Accepted ? form.Editor->Memo->text() : Text;
}

QString EditTextInEditor(const QString& Text)
{
    return EditTextWithCaption(Text, u"Text editor"_s);
}

// The returned text is dropped, so anything typed in the viewer does not reach the file.
void ShowFileInTextViewer(const QString& FileName)
{
    QString text;
    LoadTextFile(FileName, text);
    EditTextWithCaption(text, u"File : "_s + FileName);
}

void ShowFileInTextEditor(const QString& FileName)
{
    QString text;
    LoadTextFile(FileName, text);
    EditTextInEditor(text);
}
