/*
 * Shows a target drop-down list above an SQL file picker and translates between the names in the
 * list and DBIDs through TargetDatabases. The order of calls matters: TargetDatabases is set
 * first, then the names are filled in, and only then can SetDBID find an entry to select. The
 * frame checks neither the file name nor the file.
 */
#include "reveng/framLoadSQLFile.h"

#include "foundation/corvanithctrls.h"
#include "model/zTargetDatabases.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A control below its caption in a row of its own, as high as the font needs.
template <class TControl> TControl* NewRowControl(QWidget* Row, const QString& Caption)
{
    // The caption sets the top: 15 high gives 18, 20 high gives 23. With top 18 and height 22 the
    // control ends at 39, which makes the row 44 high, its minimum.
    auto* control = new TControl(Row);
    control->SetLabelPosition(lpAbove);
    control->BoundLabel()->SetCaption(Caption);
    const int top = std::max(18, control->BoundLabel()->height() + 3);
    control->setGeometry(8, top, 200, std::max(22, control->sizeHint().height()));
    Row->setFixedHeight(std::max(44, control->geometry().bottom() + 1 + 4));
    return control;
}

} // namespace

TFrameLoadSQLFile::TFrameLoadSQLFile(QWidget* Owner) : QFrame(Owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pDatabaseType = new QWidget(this);
    cbDatabaseType = NewRowControl<TCRVLabeledComboBox>(pDatabaseType, u"Database type:"_s);
    cbDatabaseType->setEditable(false);
    layout->addWidget(pDatabaseType);
    pSQLFile = new QWidget(this);
    eSQLFile = NewRowControl<TCRVLabeledFilePicker>(pSQLFile, u"SQL file:"_s);
    eSQLFile->setObjectName(u"eSQLFile"_s);
    eSQLFile->Filter = u"SQL file (*.sql)|*.sql|Text file (*.txt)|*.txt|All files (*.*)|*.*"_s;
    layout->addWidget(pSQLFile);
    layout->addStretch(1);
}

void TFrameLoadSQLFile::SetShowDatabaseType(bool Value)
{
    pDatabaseType->setVisible(Value);
}

void TFrameLoadSQLFile::SetDatabaseTypes(const QStringList& Names)
{
    cbDatabaseType->clear();
    cbDatabaseType->addItems(Names);
}

void TFrameLoadSQLFile::SetDatabaseTypeEnabled(bool Value)
{
    cbDatabaseType->setEnabled(Value);
}

QString TFrameLoadSQLFile::GetDBID() const
{
    const QString name = cbDatabaseType->currentText();
    if (name.isEmpty() || !TargetDatabases)
        return QString();
    return TargetDatabases->GetByName(name).ID;
}

// A DBID whose name is not in the list gives index -1, which clears the selection, so GetDBID then
// returns an empty string.
void TFrameLoadSQLFile::SetDBID(const QString& Value)
{
    if (!TargetDatabases)
        return;
    cbDatabaseType->setCurrentIndex(cbDatabaseType->findText(TargetDatabases->NameFromID(Value)));
}

QString TFrameLoadSQLFile::GetSQLFileName() const
{
    return eSQLFile->text();
}

void TFrameLoadSQLFile::SetSQLFileName(const QString& Value)
{
    eSQLFile->setText(Value);
}

void TFrameLoadSQLFile::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    // The 16 are the left offset of 8 and the same again at the right: a frame 500 wide gives a
    // list of 484 and a picker of 460.
    const int width = std::max(0, Event->size().width() - 16);
    cbDatabaseType->setFixedWidth(width);
    // Room for the picker's button.
    eSQLFile->setFixedWidth(std::max(0, width - 24));
}
