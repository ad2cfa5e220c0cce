#pragma once

// The message routines: every message, error report, question and one-line prompt of the program,
// the confirmations that precede writing an output file, and the save-file prompt.

#include "foundation/zModalResult.h"

#include <QString>
#include <QStringList>

#include <functional>

// Picture kinds of the message form (not the kinds of reported messages).
enum : quint8
{
    dkNone = 0,
    dkInformation = 1,
    dkQuestion = 2,
    dkError = 3
};

// ---- Batch mode
// In batch mode no dialog is shown: messages are written to standard error and every question
// takes the batch answer. Batch mode is on by default when the program runs without a display
// (Qt's offscreen or minimal platform, or no GUI application); the command line and tests switch it.
bool IsBatchMode();
void SetBatchMode(bool On);
// Back to the platform's decision.
void ResetBatchMode();
// The modal result that questions take in batch mode when the dialog offers it; mrNone (the
// default) takes the safe answer: Cancel, else No, No to all, Abort, OK, else the first button.
int BatchAnswer();
void SetBatchAnswer(int ModalResult);

// ---- Messages and questions
// ButtonNames and Captions are comma-separated lists ("mbYes,mbNo" and "+&Yes,&No"); a caption that
// begins with "+" marks the default button. Returns the modal result of the pressed button.
// Throws ECRVError when a known name has no caption at its position.
int ShowMessageDialog(const QString& ButtonNames, const QString& Captions, const QString& Text, quint8 Kind);
void ShowInfoMessage(const QString& Text);
int ShowErrorMessage(const QString& Text);
bool AskYesNo(const QString& Text);
int AskYesNoCancel(const QString& Text);

// ---- Output files
bool ConfirmOverwriteFile(const QString& FileName);
bool ConfirmCreateDirectory(const QString& Dir);
// Asks before an output file is written: overwrite an existing file, create a missing folder. The
// old file stays until the writer replaces it.
bool PrepareOutputFile(const QString& FileName);
// The save-file prompt: the chosen name, or empty when the user chose none.
QString AskSaveFileName(const QString& FileName, const QString& InitialDir, const QString& Filter,
                        const QString& DefaultExt);
// Opens a file with its associated program; a relative name is taken in Folder.
int ShellOpenFile(const QString& Folder, const QString& FileName);

// ---- One-line prompts: Answer gets the text on OK, the empty text otherwise.
void InputText(const QString& Info, const QString& Question, const QString& Default, QString& Answer);
void InputChoice(const QString& Info, const QString& Question, const QString& Default, QString& Answer,
                 const QStringList& Choices);

// The file routines ask their overwrite questions through AskYesNo; installed when the application
// starts.
void InstallFileQuestions();

// ---- Helpers of the windows
// A file-dialog filter of descriptions and patterns alternating, separated by "|"
// ("SQL files|*.sql;*.txt"), as Qt name filters ("SQL files (*.sql *.txt)").
QStringList FileDialogFilters(const QString& Filter);
// The default suffix of a file dialog for an extension given with or without its dot.
QString FileDialogSuffix(const QString& DefaultExt);
// Runs the work of an event handler; an exception it throws is shown in the error dialog, as the
// program's handler of events does. Returns False when it threw.
bool HandleEventErrors(const std::function<void()>& Action);
// Writes one line to standard error (the batch path of every window).
void WriteBatchLine(const QString& Text);
