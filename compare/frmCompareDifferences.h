#pragma once

#include "foundation/frmSimple.h"

#include <functional>

class QMenu;
class QPushButton;
class TCRVDifferences;
class TCRVDifferencesPanel;

// The result of a comparison: the differences panel over a list the caller owns, the summary of
// the counts once shown, and an export of the selected differences to an HTML page.
class TFormCompareDifferences : public TFormSimple
{
    Q_OBJECT
public:
    TFormCompareDifferences(QWidget* Owner, TCRVDifferences* Differences, const QString& LeftName,
                            const QString& RightName, const QString& Reserved = QString());

    TCRVDifferencesPanel* Panel;
    QPushButton* bExportToHTML;
    QMenu* pumnuDetails;
    QString LeftName;
    QString RightName;

    // The summary opened after each show; tests and callers may replace it.
    std::function<void(QWidget* Owner, const QString& LeftName, const QString& RightName, qint32 LeftOnly,
                       qint32 RightOnly, qint32 Unchanged, qint32 Changed)>
        ShowSummary;
    // The save prompt of the export.
    std::function<QString(const QString& FileName)> AskExportFileName;

    void InitializeForm() override;
    void bExportToHTMLClick();
    // The texts of one side of the focused difference (0 left, 2 right), without highlight tags.
    void pumnuCopyClick(int Column);
    // Writes the page to FileName; false when the file may not be written.
    bool ExportToHTML(const QString& FileName);

private:
    TCRVDifferences* m_Differences;
    int m_PopupColumn = 0;
};
