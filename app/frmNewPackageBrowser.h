#pragma once

// The dockable package browser: the attribute packages of the active model's target with their
// items, and the helpers its commands share with the package dialogs.

#include "foundation/zObjectsTree.h"

#include <QWidget>

class TCRVPackage;
class TCRVPackages;

class TCRVPackageBrowserTree : public TCRVObjectsTree
{
    Q_OBJECT
public:
    explicit TCRVPackageBrowserTree(QWidget* Owner = nullptr);

    // The packages of the active model; nil without a project.
    TCRVPackages* Packages = nullptr;
    bool Building = false;

    // 0 a package, 2 a package item, -1 anything else.
    int GetImageIndex(const TCRVTreeNode* Node) const;
    QIcon GetNodeImage(const TCRVTreeNode* Node) const override;
    QString GetObjectCaption(TCRVObject* Obj) const override;
    void BuildTree() override;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    QPoint m_PressPoint;
};

class TFormNewPackageBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TFormNewPackageBrowser(QWidget* Owner = nullptr);

    QWidget* pPackages;
    TCRVPackageBrowserTree* PackageBrowserTree;
};

// Asks to create the packages folder of the target when it is missing; false when the user
// declines. Throws ECRVError when the folder cannot be made.
bool EnsurePackagesFolder(const TCRVPackages& Packages);
// A new package in Packages, named after the first free file "Package<n>.apk" of its folder.
TCRVPackage* AddNewPackage(TCRVPackages& Packages);
