// Model objects and their shapes on the clipboard: copy, paste and duplicate.

#include "app/main.h"

#include "app/zUndo.h"
#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "foundation/zStringUtils.h"
#include "model/zDataDictionary.h"
#include "projects/zProject.h"
#include "app/frmNewObjectBrowser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>

const QString ClipboardHeader = QStringLiteral("***TARVIK CLIPBOARD FORMATVERSION:60***");

void TFormMain::CollectObjectsXML(TDGObject* Object, QStringList& List)
{
    List.clear();
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!project || !diagram)
        return;
    QList<TCRVNamedObject*> objects;
    if (Object) {
        if (Object->ModelObject())
            objects.append(Object->ModelObject());
    } else
        diagram->GetSelectedModelObjects(objects, false);
    List.append(project->GetObjectsXMLWithControls(objects, diagram));
}

void TFormMain::CopyTextToClipboard(const QStringList& List)
{
    QGuiApplication::clipboard()->setText(ClipboardHeader + StringListText(List));
}

QString TFormMain::ReadClipboardObjectsXML()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.startsWith(ClipboardHeader))
        return QString();
    const int start = text.indexOf(QLatin1Char('<'), ClipboardHeader.size());
    return start < 0 ? QString() : text.mid(start);
}

// Inserts the objects of a clipboard text; each new object is recorded as added in the open undo
// action, so that undoing the command takes them away again. The browser gets a pasted object
// only once it has its name and new ID, and the focus goes to that object rather than to the
// last of its attributes read; parts added to an object already pasted go in as usual.
static void PasteRecorded(TCRVProject* Project, const QString& Text, bool WithConnections)
{
    TCRVDataDictionary* dictionary = Project->DataDictionary.get();
    const auto appended = dictionary->OnObjectAppended;
    const auto added = Project->OnObjectAdded;
    QSet<const TCRVObject*> pasted;
    Project->OnObjectAdded = [&added, &pasted](TCRVNamedObject* Object) {
        if (added && pasted.contains(Object->Owner))
            added(Object);
    };
    dictionary->OnObjectAppended = [&appended, &pasted](TCRVNamedObject* Object) {
        if (appended)
            appended(Object);
        pasted.insert(Object);
        UndoList->RecordAdded(Object);
        if (FormMain)
            FormMain->ShowAddedObject(Object);
    };
    const auto restore = [&] {
        dictionary->OnObjectAppended = appended;
        Project->OnObjectAdded = added;
    };
    try {
        Project->PasteObjectsXML(Text, GetActiveDiagram(), WithConnections);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TFormMain::DuplicateObjects(TDGObject* Object)
{
    CollectObjectsXML(Object, DuplicateBuffer);
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    PasteRecorded(project, StringListText(DuplicateBuffer), false);
    // The copies, which the paste selected, go one grid step down and right of their originals.
    if (TCRVDiagram* diagram = GetActiveDiagram()) {
        const int step = std::max(diagram->GridSize(), 10);
        diagram->Selection->MoveBy(step, step);
    }
}

void TFormMain::mnuCopyClick()
{
    CollectObjectsXML(nullptr, ClipboardBuffer);
    CopyTextToClipboard(ClipboardBuffer);
}

void TFormMain::mnuPasteClick()
{
    const QString text = ReadClipboardObjectsXML();
    TCRVProject* project = GetActiveProject();
    if (text.isEmpty() || !project)
        return;
    ClipboardBuffer = TextToStringList(text);
    UndoList->BeginAction();
    try {
        PasteRecorded(project, StringListText(ClipboardBuffer), true);
    } catch (...) {
        UndoList->EndAction(QString(), false);
        throw;
    }
    UndoList->EndAction(QStringLiteral("paste objects"), true);
}

void TFormMain::mnuDuplicateClick()
{
    // Duplicating from the menu is undone as the popup's duplicate is.
    UndoList->BeginAction();
    try {
        DuplicateObjects(nullptr);
    } catch (...) {
        UndoList->EndAction(QString(), false);
        throw;
    }
    UndoList->EndAction(QStringLiteral("duplicate object(s)"), true);
}
