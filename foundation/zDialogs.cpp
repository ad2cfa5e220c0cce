/*
 * Puts messages, questions and prompts on the screen or, in batch mode, on standard error. The
 * message and question helpers all lead to ShowMessageDialog, while the text prompts try
 * BatchInput before they build a form, so both paths ask IsBatchMode first. Mode and answer are
 * file-level variables that the setters change for later calls. The output-file checks rest on
 * AskYesNo, so a batch run with no answer set refuses to overwrite a file.
 */
#include "foundation/zDialogs.h"

#include "foundation/corvanithctrls.h"
#include "foundation/frmDialog.h"
#include "foundation/frmInputDialog.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zFormUtils.h"
#include "foundation/zStringUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>

namespace {

// 0 forces dialogs and 1 forces batch mode, whatever the platform.
int g_BatchMode = -1; // -1: decided by the platform
int g_BatchAnswer = mrNone;

} // namespace

void InstallFileQuestions()
{
    AskYesNoHandler = [](const QString& Question) { return AskYesNo(Question); };
}
// Once the application exists, after every static object.
Q_COREAPP_STARTUP_FUNCTION(InstallFileQuestions)

namespace {

QString PlainCaption(QString Caption)
{
    return Caption.remove(QLatin1Char('&'));
}

QString OneLine(const QString& Text)
{
    // Only CR LF pairs change; a text of several lines keeps its line breaks.
    return QString(Text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

bool IsBatchMode()
{
    if (g_BatchMode >= 0)
        return g_BatchMode == 1;
    // Without a QApplication no widget can be shown. The cast also fails while no application
    // object exists yet, so early calls count as batch mode.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void SetBatchMode(bool On)
{
    g_BatchMode = On ? 1 : 0;
}

void ResetBatchMode()
{
    g_BatchMode = -1;
}

int BatchAnswer()
{
    return g_BatchAnswer;
}

void SetBatchAnswer(int ModalResult)
{
    g_BatchAnswer = ModalResult;
}

void WriteBatchLine(const QString& Text)
{
    const QByteArray line = Text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

int ShowMessageDialog(const QString& ButtonNames, const QString& Captions, const QString& Text, quint8 Kind)
{
    if (IsBatchMode()) {
        const QList<TDialogButton> buttons = ParseDialogButtons(ButtonNames, Captions);
        // The set answer counts only if a button carries it: mrYes answers a Yes/No question but
        // not a box with OK alone.
        const int answer = BatchAnswerOf(buttons, g_BatchAnswer);
        QString line = Kind == dkError ? QStringLiteral("Error: ") + OneLine(Text) : OneLine(Text);
        // A question is logged with the caption of its answer, such as "Overwrite? [No]".
        if (Kind == dkQuestion)
            for (const TDialogButton& button : buttons)
                if (button.ModalResult == answer) {
                    line += QStringLiteral(" [") + PlainCaption(button.Caption) + QLatin1Char(']');
                    break;
                }
        WriteBatchLine(line);
        return answer;
    }
    TFormDialog form(ApplicationMainForm(), ButtonNames, Captions, Text, Kind);
    return form.exec();
}

void ShowInfoMessage(const QString& Text)
{
    ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("+&OK"), Text, dkInformation);
}

int ShowErrorMessage(const QString& Text)
{
    return ShowMessageDialog(QStringLiteral("mbOK"), QStringLiteral("+&OK"), Text, dkError);
}

bool AskYesNo(const QString& Text)
{
    // Anything but mrYes counts as no, so callers go ahead only on a clear Yes.
    return ShowMessageDialog(QStringLiteral("mbYes,mbNo"), QStringLiteral("+&Yes,&No"), Text, dkQuestion) ==
           mrYes;
}

int AskYesNoCancel(const QString& Text)
{
    return ShowMessageDialog(QStringLiteral("mbYes,mbNo,mbCancel"), QStringLiteral("+&Yes,&No,&Cancel"), Text,
                             dkQuestion);
}

bool ConfirmOverwriteFile(const QString& FileName)
{
    if (!QFileInfo::exists(FileName))
        return true;
    return AskYesNo(QStringLiteral("File \"%1\" already exists. Overwrite?").arg(FileName));
}

bool ConfirmCreateDirectory(const QString& Dir)
{
    // An empty Dir, as from a file name without a folder, leaves nothing to create.
    if (Dir.isEmpty() || QFileInfo(Dir).isDir())
        return true;
    if (!AskYesNo(QStringLiteral("Directory \"%1\" does not exist. Create this directory now?").arg(Dir)))
        return false;
    QDir().mkpath(Dir);
    return true;
}

bool PrepareOutputFile(const QString& FileName)
{
    if (TrimControl(FileName).isEmpty())
        return false;
    // Asked before the folder question, so a refusal ends the check before any folder is created.
    // An existing file also has its folder, so normally only one of the two questions appears.
    if (!ConfirmOverwriteFile(FileName))
        return false;
    // The old file is left in place: the writer replaces it only once the new one is complete.
    return ConfirmCreateDirectory(ExtractFolderPart(FileName));
}

QString AskSaveFileName(const QString& FileName, const QString& InitialDir, const QString& Filter,
                        const QString& DefaultExt)
{
    if (IsBatchMode())
        return QString();
    QFileDialog dialog(ApplicationMainForm());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // ConfirmOverwriteFile asks below; with Qt's own question as well the user would be asked
    // twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    const QStringList filters = FileDialogFilters(Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(FileDialogSuffix(DefaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    return ConfirmOverwriteFile(chosen) ? chosen : QString();
}

int ShellOpenFile(const QString& Folder, const QString& FileName)
{
    return ShellOpen(FileName, QString(), Folder, 1);
}

namespace {

// Shows the prompt; Answer gets the text of the edit or combo box on OK, the empty text otherwise.
void RunInputDialog(TFormInputDialog& Form, const QString& Info, const QString& Question, QString& Answer)
{
    Form.lInfo->setText(Info);
    Form.lInfo->adjustSize();
    Form.lQuestion->setText(Question + QLatin1Char(':'));
    Form.lQuestion->adjustSize();
    const bool ok = Form.exec() == mrOk;
    // isHidden, not isVisible: after exec the form is closed, and isVisible would be False for the
    // combo box even when it was the field in use.
    const bool choices = !Form.cbAnswer->isHidden();
    Answer = !ok ? QString() : choices ? Form.cbAnswer->currentText() : Form.eAnswer->text();
}

bool BatchInput(const QString& Question, const QString& Default, QString& Answer)
{
    if (!IsBatchMode())
        return false;
    // Only mrOk accepts the default text; every other answer, the initial mrNone included, acts
    // like a cancelled prompt.
    Answer = g_BatchAnswer == mrOk ? Default : QString();
    WriteBatchLine(Question + QStringLiteral(": [") + Answer + QLatin1Char(']'));
    return true;
}

} // namespace

void InputText(const QString& Info, const QString& Question, const QString& Default, QString& Answer)
{
    if (BatchInput(Question, Default, Answer))
        return;
    TFormInputDialog form(ApplicationMainForm());
    form.eAnswer->setText(Default);
    RunInputDialog(form, Info, Question, Answer);
}

void InputChoice(const QString& Info, const QString& Question, const QString& Default, QString& Answer,
                 const QStringList& Choices)
{
    if (BatchInput(Question, Default, Answer))
        return;
    TFormInputDialog form(ApplicationMainForm(), Choices);
    // The text need not be one of the choices. An empty Default leaves the combo box as the form
    // set it up.
    if (!Default.isEmpty())
        form.cbAnswer->setEditText(Default);
    RunInputDialog(form, Info, Question, Answer);
}

QStringList FileDialogFilters(const QString& Filter)
{
    QStringList parts;
    SplitString(Filter, parts, QStringLiteral("|"));
    QStringList filters;
    // Steps over pairs, so a last description without patterns is dropped. "SQL files
    // (*.sql)|*.sql;*.txt" becomes "SQL files (*.sql *.txt)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        // Qt reads the patterns from the last parentheses, so a description's own list goes.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            // "*.*" stands for all files here, but to Qt it matches only names with a dot, so it
            // becomes "*".
            patterns.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

QString FileDialogSuffix(const QString& DefaultExt)
{
    return DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt;
}

bool HandleEventErrors(const std::function<void()>& Action)
{
    // Qt does not support exceptions that leave an event handler, so they end here. ECRVError
    // comes first because its text is taken from Message(), not what().
    try {
        Action();
        return true;
    } catch (const ECRVError& e) {
        ShowErrorMessage(e.Message());
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    return false;
}
