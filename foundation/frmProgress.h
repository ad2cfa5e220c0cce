#pragma once

// The one shared progress window: a short text and a looping animation, shown while a long
// operation runs on the program's single thread.

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

// The looping animation of the progress window: a ring of dots that turns.
class TProgressAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit TProgressAnimation(QWidget* Parent = nullptr);
    void Play();
    void Stop();
    bool IsPlaying() const;
    int Frame() const { return m_Frame; }
    static constexpr int FrameCount = 12;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QTimer* m_Timer;
    int m_Frame = 0;
};

class TFormProgress : public QWidget
{
    Q_OBJECT
public:
    explicit TFormProgress(QWidget* Owner = nullptr);
    ~TFormProgress() override;

    QFrame* W7Panel1;
    QLabel* Label1;
    TProgressAnimation* FAnimate;

    void SetProgressText(const QString& Text);
    void PlayAnimation();
    void StopAnimation();

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    bool m_Placed = false;
};

// The shared window; null until first use.
extern QPointer<TFormProgress> ProgressForm;

// Shows the window with Text and lets pending events run (painting, timers), so the window is
// drawn before the caller continues; user input meanwhile is dropped, so no other command starts
// and the project cannot be closed during the work. In batch mode Text goes to standard error.
void ShowProgressForm(const QString& Text);
// Hides the window when it exists; it is kept for the next use.
void HideProgressForm();
