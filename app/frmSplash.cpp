#include "app/frmSplash.h"

#include "app/main.h"
#include "foundation/zColorUtils.h"
#include "foundation/zGlobals.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

QPixmap SplashPicture()
{
    QPixmap picture(402, 256);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 402, 256);
    sky.setColorAt(0, QColor(0x20, 0x42, 0x88));
    sky.setColorAt(1, QColor(0x4a, 0x8c, 0xd0));
    p.fillRect(picture.rect(), sky);

    // A small model: three entities and the relationships between them.
    const QRect boxes[] = {QRect(230, 34, 70, 52), QRect(318, 104, 66, 46), QRect(236, 160, 74, 56)};
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
    p.drawLine(boxes[0].center(), boxes[1].center());
    p.drawLine(boxes[1].center(), boxes[2].center());
    p.drawLine(boxes[0].center(), boxes[2].center());
    for (const QRect& box : boxes) {
        p.setPen(QPen(QColor(20, 36, 70), 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(box);
        p.fillRect(QRect(box.left() + 1, box.top() + 1, box.width() - 1, 12), QColor(0xf6, 0xd6, 0x60));
        p.setPen(QColor(150, 160, 180));
        for (int y = box.top() + 20; y < box.bottom() - 4; y += 8)
            p.drawLine(box.left() + 6, y, box.right() - 10, y);
    }

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(22, 60, 220, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarvik"));
    QFont subtitle(QStringLiteral("Liberation Sans"));
    subtitle.setPixelSize(16);
    p.setFont(subtitle);
    p.drawText(QRect(24, 104, 220, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("for Databases"));
    QFont line(QStringLiteral("Liberation Sans"));
    line.setPixelSize(11);
    p.setFont(line);
    p.setPen(QColor(220, 232, 250));
    p.drawText(QRect(24, 150, 200, 40), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Entity-relationship modelling\nand SQL generation"));
    return picture;
}

TFormSplash::TFormSplash(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("FormSplash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(402, 272);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 402, 256);
    Image1->setPixmap(SplashPicture());

    const QColor textColor = ColorToQColor(HexTextToColor(QStringLiteral("204288")));
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(10);
    lVersion =
        new QLabel(QStringLiteral("Version ") + QString(ProgramVersion).remove(QLatin1Char('V')), this);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    lVersion->setGeometry(6, 257, 190, 14);
    Label2 = new QLabel(QStringLiteral("Corvanith"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(206, 257, 190, 14);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {lVersion, Label2}) {
        label->setFont(small);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, textColor);
        label->setPalette(pal);
    }

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(5000);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TFormSplash::TimerTimer()
{
    Timer->stop();
    close();
}

void ShowSplash()
{
    TFormSplash splash;
    splash.exec();
}
