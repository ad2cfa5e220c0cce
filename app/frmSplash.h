#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The window shown while the program starts: a picture, the version and the maker, closed by its
// timer after five seconds.
class TFormSplash : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSplash(QWidget* Owner = nullptr);

    QLabel* Image1;
    QLabel* lVersion;
    QLabel* Label2;
    QTimer* Timer;

    void TimerTimer();
};

// The picture of the splash window, 402 x 256 pixels.
QPixmap SplashPicture();

// Shows the splash window modally until its timer closes it.
void ShowSplash();
