/*
 * Fills the panel of a standard dialog with one code editor, adding a vertical layout without
 * margins only when the panel has none.
 */
#include "foundation/frmExtendedEditor.h"

#include "foundation/zEditor.h"

#include <QVBoxLayout>

TFormExtendedEditor::TFormExtendedEditor(QWidget* Owner) : TFormSTD(Owner)
{
    setObjectName(QStringLiteral("FormExtendedEditor"));
    setWindowTitle(tr("Editor"));
    resize(660, 507);
    Editor = new TCRVEditor(Panel1);
    QLayout* layout = Panel1->layout();
    if (!layout) {
        layout = new QVBoxLayout(Panel1);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(Editor);
}
