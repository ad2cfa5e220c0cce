#pragma once

// The target of a model: one target DBMS, or a database-independent model whose target is chosen
// only when a database is generated or altered. The last choice is remembered per user.

#include "foundation/frmSimple.h"

class QFrame;
class QLabel;
class QListWidget;
class QRadioButton;
class TTargetDatabases;

class TFormSelectTarget : public TFormSimple
{
    Q_OBJECT
public:
    TFormSelectTarget(QWidget* Owner, bool TargetsOnly, const TTargetDatabases* Targets);

    QWidget* Panel2;
    QWidget* pTarget;
    QFrame* bvTarget;
    QRadioButton* rbTarget;
    QLabel* Label2;
    QListWidget* lbTargets;
    QWidget* pIndependent;
    QFrame* Bevel1;
    QRadioButton* rbIndependent;
    QLabel* Label1;

    // The identifier the dialog shows as chosen; empty when there is none.
    QString ChosenID() const;

    void FormShow();
    void rbTargetClick();
    void rbIndependentClick();
    void lbTargetsDblClick();

protected:
    void done(int Result) override;

private:
    const TTargetDatabases* m_Targets;
    quint8 m_TargetsOnly;
};

// The settings key of the remembered choice (value "DBID").
QString SelectTargetRegistryKey();

// Empty when cancelled.
QString SelectTargetDatabase(const QString& Caption, bool TargetsOnly, const TTargetDatabases* Targets);
