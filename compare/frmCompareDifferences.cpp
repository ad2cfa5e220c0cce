/*
 * Shows the result of a comparison in a differences panel and lets the user export it as HTML or
 * copy a column of the details. The constructor builds the window and wires the buttons and menus;
 * InitializeForm then counts the differences, sets the first filter and refreshes the rows, and
 * has the summary open afterwards. Panel, summary and export all work on the same m_Differences,
 * which the caller supplies. The summary and the file name question go through replaceable
 * callbacks, so the form can run without those dialogs.
 */
#include "compare/frmCompareDifferences.h"

#include "compare/frmComparisonSummary.h"
#include "compare/frmDifferencesPanel.h"
#include "compare/zDifferencesHTML.h"
#include "foundation/zDialogs.h"
#include "foundation/zFormUtils.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zSettingsList.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Differences is kept as a pointer and read again on export, so it must live as long as the form
// is in use. The last string is accepted but not used.
TFormCompareDifferences::TFormCompareDifferences(QWidget* Owner, TCRVDifferences* Differences,
                                                 const QString& ALeftName, const QString& ARightName, const QString&)
    : TFormSimple(Owner), LeftName(ALeftName), RightName(ARightName), m_Differences(Differences)
{
    setObjectName(u"FormCompareDifferences"_s);
    setWindowTitle(u"Comparison results"_s);
    bHelp->hide();
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    auto* info = new QLabel(u"Here you can see the differences between the selected sources. Use the \"filter "
                            u"buttons\" for a better overview of the differences."_s,
                            Panel1);
    info->setWordWrap(true);
    layout->addWidget(info);
    Panel = new TCRVDifferencesPanel(Panel1);
    Panel->SetImagesAndFilters(DifferencesImageList());
    Panel->SetDifferences(Differences);
    Panel->ResetFilters();
    Panel->SetLeftOnlyCaption(u"Only found in "_s + LeftName);
    Panel->SetRightOnlyCaption(u"Only found in "_s + RightName);
    Panel->SetLeftCaption(u"Found in "_s + LeftName);
    Panel->SetRightCaption(u"Found in "_s + RightName);
    Panel->SetShowSelectedColumn(false);
    Panel->SetShowActionColumn(false);
    layout->addWidget(Panel, 1);

    bExportToHTML = NewModalButton(pButtons, u"Export to HTML file..."_s, 0, u"bExportToHTML"_s);
    // The button is widened to its caption plus 24 pixels, since the text is longer than that of a
    // usual modal button.
    bExportToHTML->resize(bExportToHTML->fontMetrics().horizontalAdvance(bExportToHTML->text()) + 24,
                          bExportToHTML->height());
    bExportToHTML->move(8, bExportToHTML->y());
    connect(bExportToHTML, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { bExportToHTMLClick(); }); });

    pumnuDetails = new QMenu(this);
    QAction* copy = pumnuDetails->addAction(u"Copy"_s);
    connect(copy, &QAction::triggered, this, [this] { pumnuCopyClick(m_PopupColumn); });
    for (QTableView* grid : {Panel->LeftDetailsGrid, Panel->RightDetailsGrid}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& At) {
            // popup returns at once and the copy action fires later, so the column is remembered
            // here. Both grids share one details model, in which the left grid's text is column 0
            // and the right grid's is column 2.
            m_PopupColumn = grid == Panel->RightDetailsGrid ? 2 : 0;
            pumnuDetails->popup(grid->viewport()->mapToGlobal(At));
        });
    }

    // These are defaults that a caller may replace. An empty ShowSummary skips the summary, and an
    // empty AskExportFileName acts like a cancelled file dialog.
    ShowSummary = [](QWidget* Owner, const QString& Left, const QString& Right, qint32 LeftOnly, qint32 RightOnly,
                     qint32 Unchanged, qint32 Changed) {
        ShowComparisonSummary(Owner, Left, Right, LeftOnly, RightOnly, Unchanged, Changed);
    };
    AskExportFileName = [](const QString& FileName) {
        return AskSaveFileName(FileName, QString(), u"HTML file (*.html)|*.html|All files (*.*)|*.*"_s, u"html"_s);
    };
    resize(760, 560);
}

void TFormCompareDifferences::InitializeForm()
{
    TFormSimple::InitializeForm();
    if (!m_Differences)
        return;
    m_Differences->SelectAllChanged();
    // The counts must be taken before they are read below and by the summary.
    m_Differences->CountStatuses();
    const bool anyDifference =
        m_Differences->LeftOnlyCount + m_Differences->RightOnlyCount + m_Differences->ChangedCount > 0;
    // The first filter button is checked only when nothing differs. Counts of 0, 0 and 0 check it;
    // 0, 0 and 3 changed uncheck it. The rows are refreshed after this so that they follow the new
    // filter state.
    if (!Panel->FilterButtons.isEmpty())
        Panel->FilterButtons[0]->setChecked(!anyDifference);
    Panel->RefreshRows();
    Panel->setFocus();
    // The summary opens once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        if (ShowSummary && m_Differences)
            ShowSummary(this, LeftName, RightName, m_Differences->LeftOnlyCount, m_Differences->RightOnlyCount,
                        m_Differences->UnchangedCount, m_Differences->ChangedCount);
    });
}

// Returns false, with nothing written, for an empty name or when PrepareOutputFile turns the file
// down. The captions are read from the panel, so the report uses the same wording as the window.
bool TFormCompareDifferences::ExportToHTML(const QString& FileName)
{
    if (FileName.isEmpty() || !PrepareOutputFile(FileName))
        return false;
    TCRVSettingsList settings;
    settings.SetValue(u"FILENAME"_s, FileName);
    settings.SetValue(u"LEFT"_s, Panel->GetLeftCaption());
    settings.SetValue(u"RIGHT"_s, Panel->GetRightCaption());
    settings.SetValue(u"TITLE"_s, windowTitle());
    // The line is markup; the names in it are text.
    settings.SetValue(u"TEXTAFTERTITLE"_s,
                      u"<BR><B>Source:</B> "_s + EscapeHTMLText(LeftName) + u"<BR><B>Destination:</B> "_s +
                          EscapeHTMLText(RightName) + u"<BR><B>Date:</B> "_s +
                          EscapeHTMLText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    WriteDifferencesHTML(*m_Differences, settings);
    return true;
}

// A cancelled file dialog gives an empty name, which ExportToHTML rejects, so the question about
// viewing the report comes only after one was written.
void TFormCompareDifferences::bExportToHTMLClick()
{
    const QString fileName = AskExportFileName ? AskExportFileName(u"differences.html"_s) : QString();
    if (!ExportToHTML(fileName))
        return;
    if (AskYesNo(u"Report generated. Do you want to view the generated differences report now?"_s))
        ShellOpenFile(QFileInfo(fileName).absolutePath(), fileName);
}

// Copies the whole column, not just a selected row, with one line per details row. Lines are
// joined with CR LF, so there is no line end after the last one, and a model without rows puts an
// empty text on the clipboard.
void TFormCompareDifferences::pumnuCopyClick(int Column)
{
    QStringList lines;
    const QAbstractItemModel* model = Panel->DetailsModel();
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->index(row, Column).data().toString();
    QApplication::clipboard()->setText(lines.join(u"\r\n"_s));
}
