/*
 * Builds and runs the modal box that reports how many objects a comparison found identical,
 * different or present on one side only. ShowComparisonSummary creates the form on the stack,
 * copies the names and counts into its public fields and runs it with exec. The constructor lays
 * out four counter labels without text, and InitializeForm later turns the fields into sentences,
 * so the fields must be filled before it runs.
 */
#include "compare/frmComparisonSummary.h"

#include "compare/frmDifferencesPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
QLabel* InfoLabel(const QString& Text, int Height, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    label->setMinimumHeight(Height);
    return label;
}

// A counter line: its icon beside a word-wrapped label.
QLabel* CounterLabel(const QIcon& Icon, QWidget* Parent, QVBoxLayout* Layout)
{
    auto* row = new QHBoxLayout;
    auto* image = new QLabel(Parent);
    image->setPixmap(Icon.pixmap(16, 16));
    image->setFixedWidth(24);
    image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QLabel* label = InfoLabel(QString(), 40, Parent);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    row->addWidget(image);
    row->addWidget(label, 1);
    Layout->addLayout(row);
    return label;
}
} // namespace

TFormComparisonSummary::TFormComparisonSummary(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormComparisonSummary"_s);
    setWindowTitle(u"Comparison results summary"_s);
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    bHelp->hide();
    bCancel->hide();
    // The cast is unchecked: it relies on the base form having given Panel1 a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    layout->addWidget(InfoLabel(u"Comparison successfully completed."_s, 37, Panel1));
    auto* outer = new QWidget(Panel1);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(4, 4, 4, 4);
    auto* inner = new QFrame(outer);
    inner->setFrameShape(QFrame::Box);
    // A plain frame does not fill its own background, so without this the palette set below would
    // not show.
    inner->setAutoFillBackground(true);
    QPalette cream = inner->palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    inner->setPalette(cream);
    auto* innerLayout = new QVBoxLayout(inner);
    // Positions 6 to 9 hold the status glyphs, in the order identical, different, left only, right
    // only.
    const QList<QIcon> images = DifferencesImageList();
    lIdentical = CounterLabel(images[6], inner, innerLayout);
    lDifferent = CounterLabel(images[7], inner, innerLayout);
    lOnlyInSource = CounterLabel(images[8], inner, innerLayout);
    lOnlyInDestination = CounterLabel(images[9], inner, innerLayout);
    outerLayout->addWidget(inner);
    layout->addWidget(outer);
    layout->addWidget(
        InfoLabel(u"In the comparison results window you can see the details of the differences."_s, 37, Panel1));
    // Only the width matters here; the height comes from the layout and from adjustSize once the
    // texts are known.
    resize(380, 0);
}

void TFormComparisonSummary::InitializeForm()
{
    TFormSimple::InitializeForm();
    lIdentical->setText(u"%1 identical objects."_s.arg(UnchangedCount));
    lDifferent->setText(u"%1 objects with differences."_s.arg(ChangedCount));
    // An object found only on the left is missing on the right, so each count is paired with the
    // name of the opposite side.
    lOnlyInSource->setText(u"%1 objects do not exist in \"%2\"."_s.arg(LeftOnlyCount).arg(RightName));
    lOnlyInDestination->setText(u"%1 objects do not exist in \"%2\"."_s.arg(RightOnlyCount).arg(LeftName));
    adjustSize();
}

void ShowComparisonSummary(QWidget* Owner, const QString& LeftName, const QString& RightName, qint32 LeftOnlyCount,
                           qint32 RightOnlyCount, qint32 UnchangedCount, qint32 ChangedCount)
{
    TFormComparisonSummary form(Owner);
    form.LeftName = LeftName;
    form.RightName = RightName;
    form.LeftOnlyCount = LeftOnlyCount;
    form.RightOnlyCount = RightOnlyCount;
    form.UnchangedCount = UnchangedCount;
    form.ChangedCount = ChangedCount;
    form.exec();
}
