#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TCRVNamedObject;
class TTargetDatabases;

// What the dialogs of the higher subsystems need of the main window. The window assigns the calls
// when it is made and clears them when it goes, so a dialog opened without the window (a batch run,
// a test) finds them empty and does without.
struct TMainWindowCalls
{
    // The window's question before a delete; true to go on.
    std::function<bool(const QString& Description)> ConfirmDelete;
    std::function<void()> RefreshBrowsers;
    std::function<void()> UpdateCommandStates;
    // Adds the message to the messages list and shows the list for an error; false when the window
    // has no messages list.
    std::function<bool(quint8 Kind, TCRVNamedObject* Object, const QString& Text)> AddMessage;
    // Sorts the object browser's folders of domains, procedures, views, rules and sequences again.
    std::function<void()> SortCodeObjectFolders;
};

inline TMainWindowCalls MainWindowCalls;

// Program-wide objects of the main window; they live for the whole run.
inline TTargetDatabases* TargetDatabases = nullptr;
// The fields a stamp shape can show, in this order.
inline QStringList StampFieldNames;
