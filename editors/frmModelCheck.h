#pragma once

// The model check window: runs the check of a data dictionary, shows the object under check and
// the running counts of hints, warnings and errors, and passes every message on.

#include "model/zNamedObject.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class TCRVDataDictionary;

class TFormModelCheck : public QDialog
{
    Q_OBJECT
public:
    explicit TFormModelCheck(QWidget* Owner = nullptr);

    int ErrorCount = 0;
    int HintCount = 0;
    int WarningCount = 0;
    int ShownErrors = -1;
    int ShownHints = -1;
    int ShownWarnings = -1;
    int ObjectCounter = 0;
    TCRVDataDictionary* DataDictionary = nullptr;
    TCRVDataDictionary* ReferenceDictionary = nullptr;
    TCRVMessageEvent OnMessage;
    std::function<void(TFormModelCheck* Sender)> OnErrors;
    bool PrefixTargetName = false;
    bool ShowResult = true;

    QLabel* pProject;
    QLabel* pObject;
    QWidget* pHints;
    QWidget* pWarnings;
    QWidget* pErrors;
    QLabel* pH;
    QLabel* pW;
    QLabel* pE;
    QWidget* pButtons;
    QPushButton* bOK;

    // True when the run counted no error.
    bool CheckModel(bool AShowResult, TCRVDataDictionary* ADataDictionary,
                    TCRVDataDictionary* AReferenceDictionary);

private:
    bool RunCheck();
    void ObjectChecked(TCRVNamedObject* Object);
    void MessageReceived(TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject* Item,
                         const QString& Text);
    void ShowCounts();
};
