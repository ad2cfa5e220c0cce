/*
 * Leads the user through numbered steps by moving one step panel at a time from its page in a
 * hidden tab widget onto pMain. The tab widget supplies the number of steps, their order and their
 * titles. The buttons call GoToStep, which runs LeaveStep, swaps the panels, updates buttons and
 * header, and then runs EnterStep. CurrentStep must match the panel on pMain, since it is used to
 * find both that panel and the page it returns to. The modal result stored on bNext tells whether
 * a click finishes the wizard.
 */
#include "foundation/frmSTDWizard.h"

#include "foundation/zDialogs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>

namespace {

const QString NextCaption = QStringLiteral("Next  ->");

void PutPanelOn(QWidget* Panel, QWidget* Holder)
{
    if (!Panel || !Holder)
        return;
    // Adding the panel to this layout takes it away from its old parent. Changing parents hides a
    // widget, hence the explicit show. Holder must already have a layout.
    Holder->layout()->addWidget(Panel);
    Panel->show();
}

} // namespace

TFormSTDWizard::TFormSTDWizard(QWidget* Owner) : TFormSTD(Owner)
{
    setObjectName(QStringLiteral("FormSTDWizard"));
    setWindowTitle(QStringLiteral("FormSTDWizard"));
    resize(665, 478);

    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel1->layout()->addWidget(Panel2);
    auto* columns = new QHBoxLayout(Panel2);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    Panel3 = NewPanel(Panel2, 8, QStringLiteral("Panel3"));
    Panel3->setFixedWidth(152);
    Image = new QLabel(Panel3);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(WizardPicture());
    Image->setScaledContents(true);
    Panel3->layout()->addWidget(Image);
    columns->addWidget(Panel3);

    Panel4 = new QWidget(Panel2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* rows = new QVBoxLayout(Panel4);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    columns->addWidget(Panel4, 1);

    pHeader = NewPanel(Panel4, 8, QStringLiteral("pHeader"));
    pHeader->setFixedHeight(49);
    HeaderLabel = new QLabel(pHeader);
    QFont bold = HeaderLabel->font();
    bold.setBold(true);
    HeaderLabel->setFont(bold);
    HeaderLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->layout()->addWidget(HeaderLabel);
    Panel5 = new QFrame(pHeader);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::HLine);
    Panel5->setFrameShadow(QFrame::Sunken);
    Panel5->setFixedHeight(2);
    pHeader->layout()->addWidget(Panel5);
    rows->addWidget(pHeader);

    pMain = NewPanel(Panel4, 0, QStringLiteral("pMain"));
    rows->addWidget(pMain, 1);
    PageControl = new QTabWidget(pMain);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    pMain->layout()->addWidget(PageControl);
    // The tab widget is still empty here, so these two calls get the indices 0 and 1 that the
    // widget lookups below rely on.
    pStep0 = AddStepPage(QStringLiteral("TabSheet1"));
    pStep1 = AddStepPage(QStringLiteral("TabSheet2"));
    TabSheet1 = PageControl->widget(0);
    TabSheet2 = PageControl->widget(1);

    bPrevious = new QPushButton(QStringLiteral("<-  Previous"), pButtons);
    bPrevious->setObjectName(QStringLiteral("bPrevious"));
    bPrevious->resize(75, 25);
    bNext = new QPushButton(NextCaption, pButtons);
    bNext->setObjectName(QStringLiteral("bNext"));
    bNext->resize(75, 25);
    setTabOrder(bHelp, bPrevious);
    setTabOrder(bPrevious, bNext);
    bOK->setDefault(false);
    // Next becomes Finish on the last step and closes the wizard in OK's place.
    bOK->hide();
    connect(bPrevious, &QPushButton::clicked, this, &TFormSTDWizard::bPreviousClick);
    connect(bNext, &QPushButton::clicked, this, &TFormSTDWizard::bNextClick);
}

QWidget* TFormSTDWizard::AddStepPage(const QString& Caption)
{
    // Taken before the page is added, so it is the new page's index: the third call gives 2, page
    // name TabSheet3 and panel name pStep2. FindStepPanel depends on that panel name.
    const int index = PageControl->count();
    auto* page = NewPanel(PageControl, 0, QStringLiteral("TabSheet%1").arg(index + 1));
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("pStep%1").arg(index));
    page->layout()->addWidget(panel);
    PageControl->addTab(page, Caption);
    return panel;
}

void TFormSTDWizard::LeaveStep(int) {}

void TFormSTDWizard::EnterStep(int) {}

QWidget* TFormSTDWizard::FindStepPanel(int Step) const
{
    const QString name = QStringLiteral("pstep%1").arg(Step);
    // Searches the whole form because a panel may sit on its page or on pMain. The first match
    // wins, so no other widget may carry a step panel's name.
    for (QWidget* w : findChildren<QWidget*>())
        if (QString::compare(w->objectName(), name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

void TFormSTDWizard::GoToStep(int NewStep, bool Initial)
{
    // Runs before the range check, so Finish on the last step also passes through LeaveStep. If it
    // throws, nothing has been moved and CurrentStep is unchanged. Going back skips it.
    if (!Initial && NewStep > CurrentStep)
        LeaveStep(CurrentStep);
    const int pageCount = PageControl->count();
    // With two pages, Finish on step 1 asks for step 2 and ends here, leaving the last panel in
    // view while bNextClick closes the form.
    if (NewStep > pageCount - 1 || NewStep < 0)
        return;
    // The old panel must go home before CurrentStep changes, because the index names both the
    // panel and its page.
    PutPanelOn(FindStepPanel(CurrentStep), PageControl->widget(CurrentStep));
    CurrentStep = NewStep;
    PutPanelOn(FindStepPanel(CurrentStep), pMain);
    bPrevious->setVisible(CurrentStep != 0);
    const bool last = CurrentStep == pageCount - 1;
    bNext->setText(last ? FinishCaption : NextCaption);
    SetModalResult(bNext, last ? mrOk : mrNone);
    HeaderLabel->setText(QStringLiteral("(%1 of %2) %3")
                             .arg(CurrentStep + 1)
                             .arg(pageCount)
                             .arg(PageControl->tabText(CurrentStep)));
    // Paint the new step before its work starts; no user input meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The new step is already current and visible, so an exception from EnterStep does not take
    // the user back.
    EnterStep(CurrentStep);
}

void TFormSTDWizard::bPreviousClick()
{
    HandleEventErrors([this] { GoToStep(CurrentStep - 1, false); });
}

void TFormSTDWizard::bNextClick()
{
    // On the last step Finish closes with OK, but only when the step could be left.
    const int result = ModalResultOf(bNext);
    // The result was read before the move, because GoToStep sets mrOk on arriving at the last
    // step. With two steps, the first click reads mrNone and only moves; the second reads mrOk,
    // leaves step 1 and calls done. Reading it afterwards would close the wizard on arrival.
    if (HandleEventErrors([this] { GoToStep(CurrentStep + 1, false); }) && result != mrNone)
        done(result);
}

void TFormSTDWizard::showEvent(QShowEvent* Event)
{
    // Must come first: it applies the font and arranges the buttons, and the measuring and placing
    // below build on both.
    TFormSTD::showEvent(Event);
    if (Event->spontaneous())
        return;
    // Set on each show, so a caption assigned before the show is replaced.
    FinishCaption = QStringLiteral("&Finish");
    bNext->setDefault(true);
    // Wide enough for every caption they take in this font.
    const auto fit = [](QPushButton* Button, const QStringList& Captions) {
        // The width only grows: a button 75 wide with a caption of 70 pixels becomes 86, while a
        // caption of 50 leaves it at 75. The ampersand is removed because it marks the shortcut
        // letter and takes no width.
        int width = Button->width();
        for (const QString& caption : Captions)
            width = std::max(
                width,
                Button->fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) + 16);
        Button->resize(width, std::max(Button->height(), Button->sizeHint().height()));
    };
    fit(bNext, {NextCaption, FinishCaption});
    fit(bPrevious, {bPrevious->text()});
    // Placed from right to left, so bNext must be moved before bPrevious. With bCancel at x 500
    // and widths 86 and 90, they land at 409 and 314.
    bNext->move(bCancel->x() - bNext->width() - 5, bNext->y());
    bPrevious->move(bNext->x() - bPrevious->width() - 5, bPrevious->y());
    PageControl->hide();
    // A wizard starts at step 0 on every show.
    PutPanelOn(FindStepPanel(CurrentStep), PageControl->widget(CurrentStep));
    // Reset only after the panel of the last shown step has gone back to its page; otherwise a
    // second show would leave it on pMain beside the panel of step 0.
    CurrentStep = 0;
    HandleEventErrors([this] { GoToStep(0, true); });
}

// Draws from back to front, so each shape covers the ones before it.
QPixmap TFormSTDWizard::WizardPicture()
{
    QPixmap picture(136, 317);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 317);
    sky.setColorAt(0, QColor(11, 42, 85));
    sky.setColorAt(1, QColor(30, 86, 160));
    p.fillRect(picture.rect(), sky);

    // The spiral behind the symbols.
    QPainterPath spiral;
    const QPointF centre(68, 170);
    for (int i = 0; i <= 720; ++i) {
        const double a = i * M_PI / 180.0;
        // Two turns in steps of one degree: the radius grows from 6 to 121.2, so the outer part
        // runs past the picture's edge and is clipped.
        const double r = 6 + i * 0.16;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * 1.6 * std::sin(a));
        if (i == 0)
            spiral.moveTo(pt);
        else
            spiral.lineTo(pt);
    }
    p.setPen(QPen(QColor(120, 170, 235, 110), 6));
    p.drawPath(spiral);

    // The database cylinder.
    const QRectF body(33, 38, 70, 70);
    QLinearGradient metal(body.left(), 0, body.right(), 0);
    metal.setColorAt(0, QColor(150, 160, 175));
    metal.setColorAt(0.45, QColor(245, 248, 252));
    metal.setColorAt(1, QColor(120, 130, 150));
    p.setPen(QPen(QColor(40, 50, 70), 1.5));
    p.setBrush(metal);
    QPainterPath can;
    can.moveTo(body.left(), body.top());
    can.lineTo(body.left(), body.bottom());
    // Starts at the left (180 degrees) and sweeps counter-clockwise through the bottom to the
    // right side. The straight line that closes the path at the top is covered by the lid ellipse
    // drawn next.
    can.arcTo(QRectF(body.left(), body.bottom() - 10, body.width(), 20), 180, 180);
    can.lineTo(body.right(), body.top());
    can.closeSubpath();
    p.drawPath(can);
    p.setBrush(QColor(225, 232, 242));
    p.drawEllipse(QRectF(body.left(), body.top() - 10, body.width(), 20));

    // The arrow down to the tables.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 60));
    QPolygonF arrow;
    arrow << QPointF(60, 128) << QPointF(76, 128) << QPointF(76, 160) << QPointF(88, 160) << QPointF(68, 184)
          << QPointF(48, 160) << QPointF(60, 160);
    p.drawPolygon(arrow);

    // Two table symbols.
    auto table = [&p](const QRectF& R) {
        p.setPen(QPen(QColor(30, 40, 60), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(R);
        p.setBrush(QColor(70, 120, 200));
        p.drawRect(QRectF(R.left(), R.top(), R.width(), 11));
        p.setPen(QPen(QColor(150, 160, 180), 1));
        // For a table from y 200 to 256 the row lines fall at 220, 229, 238 and 247; 256 is past
        // the limit of 253.
        for (double y = R.top() + 20; y < R.bottom() - 3; y += 9)
            p.drawLine(QPointF(R.left() + 5, y), QPointF(R.right() - 5, y));
    };
    table(QRectF(14, 200, 50, 56));
    table(QRectF(74, 228, 50, 56));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    // Joins the right edge of the first table (14 + 50 = 64) to the left edge of the second (74).
    p.drawLine(QPointF(64, 228), QPointF(74, 248));
    return picture;
}
