/*
 * Turns two comma-separated lists, button names and captions, into a modal message form with a
 * read-only text and a picture. ParseDialogButtons pairs the lists, and the constructor builds the
 * widgets and calls CreateButtons. The final height waits for the show event, where FitToText
 * measures the wrapped text, fixes the height and centres the icon and buttons before the form is
 * placed. Escape and closing the window go through reject, which asks EscapeResult whether the
 * buttons allow it.
 */
#include "foundation/frmDialog.h"

#include "foundation/zErrors.h"
#include "foundation/zFormUtils.h"
#include "foundation/zModalResult.h"
#include "foundation/zStringUtils.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int ClientBorder = 10;
constexpr int IconBorder = 1;
constexpr int ButtonBarHeight = 32;
// Two more than the 32-pixel picture, so one pixel stays free on each side when the label centres
// it.
constexpr int IconSize = 34;

// What part of the screen a message form may take before its text scrolls.
int MaxClientHeight()
{
    // Without a primary screen 768 stands in, which gives 648. A work area 1080 high gives 960,
    // and one below 208 gives the floor of 88.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 768;
    return std::max(88, available - 120);
}

} // namespace

const QStringList& DialogButtonNames()
{
    // The position of a name is its link to the results table in ModalResultOfButtonName, so both
    // lists must change together.
    static const QStringList names = {
        QStringLiteral("mbYes"),      QStringLiteral("mbNo"),    QStringLiteral("mbOK"),
        QStringLiteral("mbCancel"),   QStringLiteral("mbAbort"), QStringLiteral("mbRetry"),
        QStringLiteral("mbIgnore"),   QStringLiteral("mbAll"),   QStringLiteral("mbNoToAll"),
        QStringLiteral("mbYesToAll"), QStringLiteral("mbHelp")};
    return names;
}

int ModalResultOfButtonName(const QString& Name)
{
    // mbHelp is a known name with the result mrNone, so it still makes a button, while an unknown
    // name gives -1 and makes none.
    static const int results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                  mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    const int index = int(DialogButtonNames().indexOf(Name));
    return index < 0 ? -1 : results[index];
}

QList<TDialogButton> ParseDialogButtons(const QString& ButtonNames, const QString& Captions)
{
    QStringList names;
    QStringList captions;
    SplitString(ButtonNames, names, QStringLiteral(","));
    SplitString(Captions, captions, QStringLiteral(","));
    QList<TDialogButton> buttons;
    for (int i = 0; i < names.size(); ++i) {
        const int result = ModalResultOfButtonName(names.at(i));
        if (result < 0)
            continue;
        // The check comes after the skip, so a missing caption matters only for a known name:
        // "mbOK,mbCancel" with the single caption "OK" throws at index 1.
        if (i >= captions.size())
            throw ECRVError(QStringLiteral("List index out of bounds (%1)").arg(i));
        TDialogButton button;
        button.Caption = captions.at(i);
        button.ModalResult = result;
        // A leading plus marks the default button and is not part of the caption: "+Yes" shows as
        // "Yes". Just one plus is removed.
        if (button.Caption.startsWith(QLatin1Char('+'))) {
            button.Caption.remove(0, 1);
            button.IsDefault = true;
        }
        buttons.append(button);
    }
    return buttons;
}

int BatchAnswerOf(const QList<TDialogButton>& Buttons, int Preferred)
{
    // mrNone never counts as offered, so passing it as Preferred means having no preference, and a
    // help button cannot become the answer.
    auto offers = [&Buttons](int Result) {
        return Result != mrNone &&
               std::any_of(Buttons.cbegin(), Buttons.cend(),
                           [Result](const TDialogButton& B) { return B.ModalResult == Result; });
    };
    if (offers(Preferred))
        return Preferred;
    // The order decides, not the order of the buttons: Yes, No and Cancel with an mrOk preference
    // give mrCancel. Yes and Retry match nothing here and fall through to the first button, Yes.
    for (int safe : {mrCancel, mrNo, mrNoToAll, mrAbort, mrOk})
        if (offers(safe))
            return safe;
    for (const TDialogButton& button : Buttons)
        if (button.ModalResult != mrNone)
            return button.ModalResult;
    return mrNone;
}

QPixmap MessageKindPicture(quint8 Kind)
{
    QColor disc;
    QString glyph;
    switch (Kind) {
    case 0:
    case 1:
        disc = QColor(16, 46, 140);
        glyph = QStringLiteral("i");
        break;
    case 2:
        disc = QColor(0, 140, 60);
        glyph = QStringLiteral("?");
        break;
    // The glyph stays empty here, which selects the drawn cross below instead of a letter.
    case 3:
        disc = QColor(205, 20, 20);
        break;
    default:
        return QPixmap();
    }
    QPixmap picture(32, 32);
    // A new pixmap has undefined content, so it must be cleared before the disc is painted or the
    // corners would show garbage.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(disc.darker(140), 1));
    p.setBrush(disc);
    p.drawEllipse(QRectF(1, 1, 30, 30));
    if (glyph.isEmpty()) {
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
    } else {
        QFont font(QStringLiteral("Liberation Serif"));
        font.setPixelSize(24);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, glyph);
    }
    return picture;
}

int PanelFrameWidth(const QWidget* Panel)
{
    // Reads the left margin only and takes it for all sides, so panels measured this way need
    // equal margins. A panel without a layout, such as ButtonBar, counts as 0.
    return Panel && Panel->layout() ? Panel->layout()->contentsMargins().left() : 0;
}

TFormDialog::TFormDialog(QWidget* Owner, const QString& ButtonNames, const QString& Captions,
                         const QString& Text, quint8 Kind)
    : QDialog(Owner), ButtonNames(ButtonNames), Captions(Captions), Text(Text), Kind(Kind)
{
    imgError = MessageKindPicture(3);
    imgQuestion = MessageKindPicture(2);
    imgInfo = MessageKindPicture(1);
    setObjectName(QStringLiteral("FormDialog"));
    // Must come before CreateButtons, which measures the captions in this font.
    if (QWidget* main = ApplicationMainForm())
        setFont(main->font());
    setWindowTitle(QString());
    // No system menu and no close box; the window stays above the program's others.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedWidth(520);
    resize(520, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
    auto* clientLayout = new QHBoxLayout(ClientPanel);
    clientLayout->setContentsMargins(ClientBorder, ClientBorder, ClientBorder, ClientBorder);
    clientLayout->setSpacing(0);
    ButtonBar = new QWidget(this);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    ButtonBar->setFixedHeight(ButtonBarHeight);
    layout->addWidget(ClientPanel, 1);
    layout->addWidget(ButtonBar);

    Memo = new QTextEdit(ClientPanel);
    Memo->setObjectName(QStringLiteral("Memo"));
    IconPanel = NewPanel(ClientPanel, IconBorder, QStringLiteral("IconPanel"));
    IconPanel->setFixedWidth(50);
    // The label is placed by hand, so the filter centres it again whenever the panel changes size.
    IconPanel->installEventFilter(this);
    IconImage = new QLabel(IconPanel);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setFixedSize(IconSize, IconSize);
    IconImage->setAlignment(Qt::AlignCenter);
    clientLayout->addWidget(IconPanel, 0, Qt::AlignLeft);
    clientLayout->addWidget(Memo, 1);

    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    // The text can be selected with the mouse, but the memo never takes the focus, so keys stay
    // with the form and its buttons.
    Memo->setFocusPolicy(Qt::NoFocus);
    Memo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette memoPalette = Memo->palette();
    memoPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo->setPalette(memoPalette);
    Memo->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // FitToText measures with the same zero margin; a different value here would make its height
    // wrong.
    Memo->document()->setDocumentMargin(0);
    Memo->setPlainText(QString(Text).replace(QLatin1String("\r\n"), QLatin1String("\n")));

    // An ECRVError for a missing caption leaves the constructor here. The widgets made so far are
    // children of the dialog and are deleted with its base part.
    CreateButtons();

    const QPixmap picture = Kind <= 1 ? imgInfo : Kind == 2 ? imgQuestion : Kind == 3 ? imgError : QPixmap();
    IconImage->setPixmap(picture);
}

void TFormDialog::CreateButtons()
{
    for (const TDialogButton& entry : ParseDialogButtons(ButtonNames, Captions)) {
        QPushButton* button = NewModalButton(ButtonBar, entry.Caption, entry.ModalResult, QString());
        const int textWidth = QFontMetrics(font()).horizontalAdvance(entry.Caption);
        // Captions up to 50 pixels wide share the width 75; one of 80 pixels gets 100.
        button->resize(textWidth > 50 ? textWidth + 20 : 75, 25);
        // Without this, a button would become the default by getting the focus, and Enter would no
        // longer press the one marked with a plus.
        button->setAutoDefault(false);
        if (entry.IsDefault)
            button->setDefault(true);
        m_Buttons.append(button);
    }
}

void TFormDialog::FitToText()
{
    // Lay the text out at the memo's width to count its wrapped lines.
    const int memoWidth = width() - 2 * PanelFrameWidth(ClientPanel) - IconPanel->width();
    // Measuring in a separate document leaves the memo's own layout alone. At the form width of
    // 520 the lines wrap at 520 - 20 - 50 = 450.
    QTextDocument measure;
    measure.setDefaultFont(Memo->font());
    measure.setDocumentMargin(0);
    measure.setPlainText(Memo->toPlainText());
    measure.setTextWidth(memoWidth);
    const int textHeight = int(std::ceil(measure.size().height()));
    const int bar = ButtonBar->height();
    const int frames = 2 * PanelFrameWidth(ClientPanel) + 2 * PanelFrameWidth(ButtonBar);
    const int textClient = textHeight + bar + frames;
    const int iconClient = IconSize + bar + frames + 2 * PanelFrameWidth(IconPanel);
    const int wanted = std::max(textClient, iconClient);
    // A long text scrolls inside a form that fits on the screen, so the buttons stay reachable.
    setFixedHeight(std::min(wanted, MaxClientHeight()));
    // The new height reaches the panels only when the layout runs, and both centring steps read
    // panel sizes, so it is run at once.
    if (layout())
        layout()->activate();
    CenterIcon();
    CenterButtons();
}

void TFormDialog::CenterButtons()
{
    int count = 0;
    int sum = 0;
    for (const QPushButton* button : m_Buttons)
        if (!button->isHidden()) {
            ++count;
            sum += button->width();
        }
    // Two buttons of 75 in a bar of 520 need 155, which leaves 182.5 on each side. Rounding to
    // even, the default mode, puts them at 182 and 262.
    const double free = (ButtonBar->width() - (sum + 5 * (count - 1))) / 2.0;
    int left = int(std::nearbyint(free));
    for (QPushButton* button : m_Buttons)
        if (!button->isHidden()) {
            button->move(left, 2);
            left += button->width() + 5;
        }
}

void TFormDialog::CenterIcon()
{
    CenterControl(IconImage);
}

int TFormDialog::EscapeResult() const
{
    if (m_Buttons.isEmpty())
        return mrNone;
    // Results form the outer loop, so Cancel wins over No even when the No button comes first.
    for (int wanted : {mrCancel, mrNo})
        for (const QPushButton* button : m_Buttons)
            if (ModalResultOf(button) == wanted)
                return wanted;
    return -1;
}

void TFormDialog::reject()
{
    // With -1 the form stays open, as for a lone OK button. mrNone passes the test, so a form
    // without buttons can still be closed.
    const int result = EscapeResult();
    if (result >= 0)
        done(result);
}

void TFormDialog::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape) {
        reject();
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

bool TFormDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == IconPanel && Event->type() == QEvent::Resize)
        CenterIcon();
    return QDialog::eventFilter(Watched, Event);
}

void TFormDialog::showEvent(QShowEvent* Event)
{
    // Spontaneous show events come from the window system, for example on restoring the window,
    // and must not move or resize the form. Fitting goes first because centring on the screen
    // needs the final height.
    if (!Event->spontaneous()) {
        FitToText();
        ApplyFormPosition(this, poScreenCenter);
    }
    QDialog::showEvent(Event);
}
