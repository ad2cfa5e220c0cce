/*
 * Shows packages with their items in a two-level tree, starts drags of packages, and offers two
 * free functions for preparing the packages folder and adding a package. The tree reads Packages,
 * which is set from outside, and shows its contents only after BuildTree. The two functions do not
 * touch the tree or call each other, so a caller that adds a package has to rebuild the tree
 * itself.
 */
#include "app/frmNewPackageBrowser.h"

#include "app/zMainGlyphs.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "model/zDefinitionFiles.h"
#include "model/zPackages.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCRVPackageBrowserTree::TCRVPackageBrowserTree(QWidget* Owner) : TCRVObjectsTree(Owner)
{
    setObjectName(u"PackageBrowserTree"_s);
    ShowFolderCounts = false;
    // Nodes keep the order in which BuildTree adds them, which is the order of the package list.
    SortOnAdd = false;
    // A right click emits customContextMenuRequested, so the menu comes from whoever connects to
    // that signal.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

int TCRVPackageBrowserTree::GetImageIndex(const TCRVTreeNode* Node) const
{
    if (!Node)
        return -1;
    if (dynamic_cast<const TCRVPackage*>(Node->Obj))
        return 0;
    if (dynamic_cast<const TCRVPackageItem*>(Node->Obj))
        return 2;
    return -1;
}

QIcon TCRVPackageBrowserTree::GetNodeImage(const TCRVTreeNode* Node) const
{
    // The browser's pictures of an entity and of an attribute stand for a package and its items.
    switch (GetImageIndex(Node)) {
    case 0:
        return BrowserImage(13);
    case 2:
        return BrowserImage(0);
    default:
        return QIcon();
    }
}

QString TCRVPackageBrowserTree::GetObjectCaption(TCRVObject* Obj) const
{
    auto* named = dynamic_cast<TCRVNamedObject*>(Obj);
    return named ? named->GetName() : QString();
}

// Without Packages the tree is only emptied. Otherwise the old nodes are cleared inside the update
// block, and each package becomes a top-level node with its items below it.
void TCRVPackageBrowserTree::BuildTree()
{
    if (!Packages) {
        Clear();
        return;
    }
    BeginUpdate();
    Building = true;
    Clear();
    for (int i = 0; i < Packages->PackageList->Count(); ++i) {
        TCRVPackage* package = Packages->GetPackage(i);
        TCRVTreeNode* node = AddNode(nullptr, QString(), package, smNone);
        for (int j = 0; j < package->Items->Count(); ++j)
            AddNode(node, QString(), package->GetItem(j), smNone);
    }
    Building = false;
    EndUpdate();
}

void TCRVPackageBrowserTree::mousePressEvent(QMouseEvent* Event)
{
    // The point (-1, -1) means that no drag may start; mouseMoveEvent checks for it through x >=
    // 0. Pressing another button therefore also cancels a pending drag.
    m_PressPoint = Event->button() == Qt::LeftButton ? Event->position().toPoint() : QPoint(-1, -1);
    TCRVObjectsTree::mousePressEvent(Event);
}

void TCRVPackageBrowserTree::mouseMoveEvent(QMouseEvent* Event)
{
    // Only a package is dragged, and only with the left button alone.
    if (Event->buttons() == Qt::LeftButton && m_PressPoint.x() >= 0 &&
        (Event->position().toPoint() - m_PressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Resetting the point first allows one drag attempt per press. With a start distance of
        // 10, a press at (20, 20) and a move to (26, 25) count as 6 + 5 = 11 and reach this line.
        m_PressPoint = QPoint(-1, -1);
        // The focused node is dragged, not the one looked up at the press point. If it is a
        // package item, the move goes on to the base class.
        TCRVTreeNode* node = FocusedNode();
        if (node && dynamic_cast<TCRVPackage*>(node->Obj)) {
            auto* drag = new QDrag(this);
            drag->setMimeData(model()->mimeData({IndexOfNode(node)}));
            drag->exec(Qt::CopyAction);
            return;
        }
    }
    TCRVObjectsTree::mouseMoveEvent(Event);
}

TFormNewPackageBrowser::TFormNewPackageBrowser(QWidget* Owner) : QWidget(Owner)
{
    setObjectName(u"FormNewPackageBrowser"_s);
    setWindowTitle(u"Package browser"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pPackages = new QWidget(this);
    pPackages->setObjectName(u"pPackages"_s);
    auto* inner = new QVBoxLayout(pPackages);
    inner->setContentsMargins(0, 0, 0, 0);
    PackageBrowserTree = new TCRVPackageBrowserTree(pPackages);
    inner->addWidget(PackageBrowserTree);
    layout->addWidget(pPackages);
}

// True means that the folder exists, whether found or just created, and false means that the user
// declined. A failed creation throws ECRVError, so callers must not read false as an error.
bool EnsurePackagesFolder(const TCRVPackages& Packages)
{
    if (Packages.PackagesFolderExists())
        return true;
    const QString folder = Packages.GetPackagesFolder();
    if (!AskYesNo(u"Packages for this target DBMS will be saved in the following directory: \"%1\". "_s.arg(
                      folder) +
                  u"\r\n\r\n"_s + u"This directory does not exist. "_s + u"Create this directory now?"_s))
        return false;
    bool made = false;
    try {
        made = Packages.ForcePackagesFolder();
    } catch (const ECRVError&) {
        // An ECRVError raised during creation is turned into the same failure as a false result,
        // so both end in the one message below that names the folder.
        made = false;
    }
    if (!made)
        throw ECRVError(u"Unable to create directory \"%1\"."_s.arg(folder));
    return true;
}

// Takes the lowest free number, checking the files on disk and the list, since a package added
// here has no file written by this function. If Package1.apk exists and Package2 is in the list,
// the new one is Package3.
TCRVPackage* AddNewPackage(TCRVPackages& Packages)
{
    const QString folder = Packages.GetPackagesFolder();
    int n = 1;
    while (QFileInfo::exists(FindFileNoCase(folder, u"Package%1.apk"_s.arg(n))) ||
           Packages.PackageList->FindByName(u"Package%1"_s.arg(n)))
        ++n;
    auto package = std::make_unique<TCRVPackage>(&Packages);
    package->SetName(u"Package%1"_s.arg(n));
    package->OnMessage = Packages.OnMessage;
    // Ownership moves into the list; the caller gets a plain pointer and must not delete it.
    return Packages.PackageList->Add(std::move(package));
}
