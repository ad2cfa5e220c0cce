/*
 * Exercises attribute packages: named sets of column templates, kept as one .apk file each in a
 * folder per target DBMS, whose items can be copied or linked into the attributes of an entity.
 * Every test runs on a dictionary model with the packages folder redirected to a fresh temporary
 * directory. The file tests save a package, load the folder again and compare the result, so the
 * files are the only thing that carries state across a load. The link tests attach package items
 * to an entity, disturb the package or the links, run the repair and compare the attribute list
 * and the collected messages.
 */
#include "DictTestSupport.h"

#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zPackages.h"

#include <QDir>
#include <QFile>

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

// Packages is borrowed from the model, while PackagesBaseFolder is a global that has to be set and
// cleared around each test.
class PackagesTest : public DictTest
{
protected:
    void SetUp() override
    {
        // The folder is set before the base set-up so that a model built there already sees the
        // temporary directory.
        PackagesBaseFolder = TarvikTest::NewTempDir() + u"/packages/"_s;
        DictTest::SetUp();
        Packages = Dict->Packages.get();
        Packages->OnMessage = Dict->OnMessage;
        Packages->ForcePackagesFolder();
    }
    void TearDown() override
    {
        DictTest::TearDown();
        // Cleared after the model is gone, so the next test does not inherit this directory.
        PackagesBaseFolder.clear();
    }
    QString Folder() const { return Packages->GetPackagesFolder(); }
    // The list owns the new package and the returned pointer only borrows it. LoadForTarget
    // replaces the list contents, so a pointer obtained here must be fetched again after a load.
    TCRVPackage* NewPackage(const QString& Name, int Items)
    {
        TCRVPackage* package = Packages->PackageList->Add(std::make_unique<TCRVPackage>(Packages));
        package->SetName(Name);
        package->OnMessage = Packages->OnMessage;
        for (int i = 0; i < Items; ++i) {
            TCRVPackageItem* item = package->AddNewItem();
            item->SetName(u"item"_s + QString::number(i));
            // The default value equals the starting index, which lets a test tell which item an
            // attribute took its values from after items have moved.
            item->DefaultValue = QString::number(i);
        }
        return package;
    }
    // Renders each attribute as name@package#item in entity order, so one list comparison checks
    // names, links and positions together. An attribute without a link reads like "ID@#-1": empty
    // package name and item -1.
    static QStringList Links(TCRVEntity* E)
    {
        QStringList links;
        for (int i = 0; i < E->Attributes.Count(); ++i) {
            const TCRVAttribute* a = E->GetAttribute(i);
            links.append(a->GetName() + u'@' + a->PackageName + u'#' + QString::number(a->PackageItem));
        }
        return links;
    }
    // Confirm is the answer given when the repair asks whether attributes with broken links may be
    // deleted. It is captured by value because the handler stays installed after this call
    // returns. The name lists run in parallel, new names first: entry i of NewNames replaces entry
    // i of OldNames.
    void Repair(bool Confirm, const QStringList* NewNames = nullptr, const QStringList* OldNames = nullptr)
    {
        Packages->OnConfirmDelete = [Confirm](TCRVObject*, bool& Confirmed) { Confirmed = Confirm; };
        Packages->RepairAttributeLinks(NewNames, OldNames);
    }

    TCRVPackages* Packages = nullptr;
};

TEST_F(PackagesTest, AnEmptyPackageFileAndItsRoundTrip)
{
    TCRVPackage* package = NewPackage(u"Empty"_s, 0);
    package->SaveToFile();
    // The exact text matters, CRLF line ends included. The file holds no NAME element; the name is
    // recovered from the file name on loading, whereas GetXML further down does write one.
    EXPECT_EQ(
        QString::fromUtf8(TarvikTest::ReadBytes(Folder() + u"Empty.apk"_s)),
        u"\r\n<DBID>testsql</DBID>\r\n<DESCR></DESCR>\r\n<TODO></TODO>\r\n<PACKAGEITEMS>\r\n</PACKAGEITEMS>"
        "\r\n"_s);
    EXPECT_EQ(package->FileName, Folder() + u"Empty.apk"_s);

    Packages->LoadForTarget(u"testsql"_s);
    ASSERT_EQ(Packages->PackageList->Count(), 1);
    EXPECT_EQ(Packages->GetPackage(0)->GetName(), u"Empty"_s);
    EXPECT_EQ(Packages->GetPackage(0)->Items->Count(), 0);
    EXPECT_EQ(
        Packages->GetXML(),
        u"\r\n<PACKAGE>\r\n<NAME>Empty</NAME>\r\n<DBID>testsql</DBID>\r\n<DESCR></DESCR>\r\n<TODO></TODO>"
        "\r\n<PACKAGEITEMS>\r\n</PACKAGEITEMS>\r\n</PACKAGE>"_s);
}

TEST_F(PackagesTest, ItemsAreWrittenAndReadBack)
{
    TCRVPackage* package = NewPackage(u"Address"_s, 2);
    package->Comment = u"Postal <address>"_s;
    TCRVPackageItem* street = package->GetItem(0);
    street->SetName(u"Street"_s);
    street->Comment = u"the street"_s;
    street->NotNull = true;
    street->CheckConstraint = u"VALUE <> ''"_s;
    street->DataType->SetListName(u"VARCHAR"_s);
    street->DataType->SetLength(u"80"_s);
    package->SaveToFile();
    const QString file = QString::fromUtf8(TarvikTest::ReadBytes(Folder() + u"Address.apk"_s));
    // Only one of the two items has this comment, so a count of 2 means that its text is written
    // twice for a single item.
    EXPECT_EQ(file.count(u"<DESC>the street</DESC>"_s), 2);
    // Markup characters are escaped in the file and must come back as plain brackets after
    // loading.
    EXPECT_TRUE(file.contains(u"<DESCR>Postal &lt;address&gt;</DESCR>"_s));

    Packages->LoadForTarget(u"testsql"_s);
    TCRVPackage* loaded = Packages->GetPackage(0);
    ASSERT_EQ(loaded->Items->Count(), 2);
    const TCRVPackageItem* item = loaded->GetItem(0);
    EXPECT_EQ(item->GetName(), u"Street"_s);
    EXPECT_EQ(item->Comment, u"the street"_s);
    EXPECT_TRUE(item->NotNull);
    EXPECT_EQ(item->CheckConstraint, u"VALUE <> ''"_s);
    EXPECT_EQ(item->DataType->GetPhysicalText(), u"VARCHAR(80)"_s);
    EXPECT_EQ(loaded->GetItem(1)->DefaultValue, u"1"_s);
    EXPECT_EQ(loaded->Comment, u"Postal <address>"_s);

    // An item without NOTNULL and DEFVAL is nullable and has no default.
    TarvikTest::WriteBytes(Folder() + u"Old.apk"_s,
                           "<DBID>testsql</DBID><PACKAGEITEMS><PACKAGEITEM><NAME>A</NAME><ID>1</ID>"
                           "</PACKAGEITEM></PACKAGEITEMS>");
    Packages->LoadForTarget(u"testsql"_s);
    // Address.apk is still in the folder and is loaded too, so the package is found by name and
    // not by index.
    auto* old = static_cast<TCRVPackage*>(Packages->PackageList->FindByName(u"Old"_s));
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->GetItem(0)->NotNull);
    EXPECT_TRUE(old->GetItem(0)->DefaultValue.isEmpty());
}

TEST_F(PackagesTest, FilesOfOtherTargetsAndBadNames)
{
    // Of four entries only Mine.APK may load: Other.APK names another target, Empty.apk names none
    // and dir.apk is a directory. The upper-case extension is accepted.
    TarvikTest::WriteBytes(Folder() + u"Other.APK"_s, "<DBID>othersql</DBID>");
    TarvikTest::WriteBytes(Folder() + u"Mine.APK"_s, "<DBID>testsql</DBID>");
    TarvikTest::WriteBytes(Folder() + u"Empty.apk"_s, "");
    QDir().mkpath(Folder() + u"dir.apk"_s);
    Packages->LoadForTarget(u"testsql"_s);
    ASSERT_EQ(Packages->PackageList->Count(), 1);
    EXPECT_EQ(Packages->GetPackage(0)->GetName(), u"Mine"_s);

    // The package name becomes part of a path, so one that would leave the folder is refused with
    // a message and nothing is written.
    TCRVPackage* bad = NewPackage(u"../x"_s, 0);
    EXPECT_FALSE(Message([&] { bad->SaveToFile(); }).isEmpty());
    EXPECT_FALSE(QFile::exists(Folder() + u"../x.apk"_s));
    // The target id also becomes a folder name and is checked the same way, even in a collection
    // without a model.
    TCRVPackages loose(nullptr);
    loose.DBID = u"../etc"_s;
    EXPECT_EQ(Message([&] { loose.GetPackagesFolder(); }),
              u"The target DBMS id \"../etc\" cannot be used as a file name."_s);
    EXPECT_FALSE(Message([&] { loose.LoadForTarget(u"a/b"_s); }).isEmpty());
}

TEST_F(PackagesTest, RenamingAndDeletingPackages)
{
    TCRVPackage* package = NewPackage(u"First"_s, 1);
    package->SaveToFile();
    package->SetName(u"Second"_s);
    package->SaveToFile();
    // Saving under a new name removes the file of the former name, so a rename leaves one file
    // behind and not two.
    EXPECT_FALSE(QFile::exists(Folder() + u"First.apk"_s));
    EXPECT_TRUE(QFile::exists(Folder() + u"Second.apk"_s));
    // After that save the old name is forgotten. An unrelated file that later appears as First.apk
    // must survive the next save.
    TarvikTest::WriteBytes(Folder() + u"First.apk"_s, "kept");
    package->SaveToFile();
    EXPECT_TRUE(QFile::exists(Folder() + u"First.apk"_s));

    // Removes both the file and the list entry; the package pointer is not to be used afterwards.
    Packages->DeletePackage(package);
    EXPECT_FALSE(QFile::exists(Folder() + u"Second.apk"_s));
    EXPECT_EQ(Packages->PackageList->Count(), 0);
}

TEST_F(PackagesTest, ItemsAsPropertiesAndAttributes)
{
    TCRVPackage* package = NewPackage(u"P"_s, 2);
    EXPECT_EQ(package->AddNewItem()->GetName(), u"Attribute_1"_s);
    EXPECT_EQ(package->AddNewItem()->GetName(), u"Attribute_2"_s);
    package->GetItem(0)->SetName(u"Attribute_1x"_s);
    // Attribute_1 and Attribute_2 are taken, so the next free number is 3. The renamed
    // Attribute_1x does not disturb the numbering.
    EXPECT_EQ(package->AddNewItem()->GetName(), u"Attribute_3"_s);

    TCRVPackageItem* item = package->GetItem(1);
    item->SetPropertyValue(u"DataType"_s, u"numeric"_s);
    item->SetPropertyValue(u"Length"_s, u"12"_s);
    item->SetPropertyValue(u"NotNull"_s, u"yes"_s);
    item->SetPropertyValue(u"DefaultValue"_s, u"0"_s);
    // Values are normalised on the way in: "numeric" reads back as NUMERIC and "yes" as Yes.
    EXPECT_EQ(item->GetPropertyValue(u"DataType"_s), u"NUMERIC"_s);
    EXPECT_EQ(item->GetPropertyValue(u"Length"_s), u"12"_s);
    EXPECT_EQ(item->GetPropertyValue(u"NotNull"_s), u"Yes"_s);
    EXPECT_EQ(item->GetPropertyValue(u"DefaultValue"_s), u"0"_s);
    EXPECT_EQ(item->GetDataTypes(), Packages->DataTypes.get());
    // Uniqueness ignores letter case: the other item is called Attribute_2. A name made of a
    // single space counts as empty.
    EXPECT_EQ(Message([&] { item->ValidateName(u"ObjectName"_s, u"attribute_2"_s); }),
              u"Item name \"attribute_2\" is not unique."_s);
    EXPECT_EQ(Message([&] { item->ValidateName(u"ObjectName"_s, u" "_s); }),
              u"Item name may not be empty."_s);
    EXPECT_TRUE(Message([&] {
                    item->DataType->ReportMessage(mkError, u"bad"_s, nullptr);
                }).startsWith(u"Attribute package: bad"_s));

    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s}, {u"ID"_s});
    QList<TCRVAttribute*> copies;
    package->AddCopiedAttributes(t, copies);
    // Two starting items plus three added ones give five attributes in item order, so index 1 is
    // the item edited above.
    ASSERT_EQ(copies.size(), 5);
    EXPECT_EQ(copies[1]->GetName(), u"item1"_s);
    EXPECT_EQ(copies[1]->DataType->GetPhysicalText(), u"NUMERIC(12)"_s);
    EXPECT_TRUE(copies[1]->IsNotNull());
    EXPECT_EQ(copies[1]->GetDefaultValue(), u"0"_s);
    // Copies take over the item's values but keep no tie to the package, so later repairs have
    // nothing to check on them.
    EXPECT_TRUE(copies[1]->PackageName.isEmpty());
    QList<TCRVAttribute*> linked;
    package->AddLinkedAttributes(t, linked);
    EXPECT_EQ(linked[2]->PackageName, u"P"_s);
    // PackageItem is the zero-based position of the item in its package, not an id that follows
    // the item when it moves.
    EXPECT_EQ(linked[2]->PackageItem, 2);
    EXPECT_TRUE(package->IsUsedByEntity(t));
}

TEST_F(PackagesTest, RepairDetachesAndDeletesOnlyWhenConfirmed)
{
    TCRVPackage* package = NewPackage(u"P"_s, 3);
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s}, {u"ID"_s});
    QList<TCRVAttribute*> linked;
    package->AddLinkedAttributes(t, linked);
    // Valid positions are 0 to 2, so 5 makes this link broken.
    linked[2]->PackageItem = 5;

    Repair(false);
    EXPECT_TRUE(Messages.contains(u"4:Attribute \"T.item2\" detached from package \"P\"."_s))
        << qPrintable(Messages.join(u'\n'));
    EXPECT_TRUE(Messages.contains(u"4:New attribute \"item2\" created in entity \"T\" for package \"P\"."_s));
    // Without confirmation the broken attribute stays as a plain one. Item 2 then has no linked
    // attribute, so a second item2 is created, linked and appended.
    EXPECT_EQ(Links(t),
              (QStringList{u"ID@#-1"_s, u"item0@P#0"_s, u"item1@P#1"_s, u"item2@#-1"_s, u"item2@P#2"_s}));

    // Position 7 is broken again, but this time deletion is confirmed. The attribute is destroyed,
    // so linked[1] dangles after the repair.
    linked[1]->PackageItem = 7;
    Messages.clear();
    Repair(true);
    EXPECT_TRUE(Messages.contains(
        u"1:1 attribute(s) linked to non existing packages or non existing package items deleted."_s));
    EXPECT_TRUE(Messages.contains(u"1:Attribute \"T.item1\" deleted because it was linked to a non existing "
                                  "packages or a non existing package item."_s));
    // The replacement for item 1 is appended at the end instead of taking the old position. The
    // item2 detached earlier survives, because an attribute without a link is not a broken one.
    EXPECT_EQ(Links(t),
              (QStringList{u"ID@#-1"_s, u"item0@P#0"_s, u"item2@#-1"_s, u"item2@P#2"_s, u"item1@P#1"_s}));
}

TEST_F(PackagesTest, ItemsThatMoveAndPackagesThatGrow)
{
    TCRVPackage* package = NewPackage(u"P"_s, 3);
    TCRVEntity* t = Entity(u"T"_s);
    QList<TCRVAttribute*> linked;
    package->AddLinkedAttributes(t, linked);
    // The middle item goes: its attribute takes the values of the item that moved up.
    package->Items->DeleteObject(package->GetItem(1));
    Repair(false);
    // Two items remain, at positions 0 and 1. The attribute at position 1 becomes item2 with
    // default value 2, and the one at position 2 now points past the end and is detached.
    EXPECT_EQ(Links(t), (QStringList{u"item0@P#0"_s, u"item2@P#1"_s, u"item2@#-1"_s}));
    EXPECT_EQ(t->GetAttribute(1)->GetDefaultValue(), u"2"_s);

    package->AddNewItem();
    Messages.clear();
    Repair(false);
    EXPECT_EQ(Links(t), (QStringList{u"item0@P#0"_s, u"item2@P#1"_s, u"item2@#-1"_s, u"Attribute_1@P#2"_s}));
    // The whole list is compared: the new item causes one message, and links that are already
    // right cause none.
    EXPECT_EQ(Messages,
              (QStringList{u"4:New attribute \"Attribute_1\" created in entity \"T\" for package \"P\"."_s}));
}

TEST_F(PackagesTest, RenamesUnknownPackagesAndLetterCase)
{
    TCRVPackage* package = NewPackage(u"Address"_s, 1);
    TCRVEntity* t = Entity(u"T"_s);
    QList<TCRVAttribute*> linked;
    package->AddLinkedAttributes(t, linked);
    TCRVAttribute* a = linked[0];

    // A package name that differs only in letter case still matches. The repair then leaves the
    // attribute alone, including its own name and the spelling of the link.
    a->PackageName = u"ADDRESS"_s;
    a->SetName(u"mine"_s);
    Repair(false);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Links(t), (QStringList{u"mine@ADDRESS#0"_s}));

    a->PackageName = u"Address"_s;
    package->SetName(u"Postal"_s);
    const QStringList oldNames{u"address"_s};
    const QStringList newNames{u"Postal"_s};
    // The old name is matched without regard to case, and the link moves to the new name. The
    // attribute also takes the item's name again, so "mine" becomes item0.
    Repair(false, &newNames, &oldNames);
    EXPECT_EQ(Links(t), (QStringList{u"item0@Postal#0"_s}));

    package->SetName(u"Renamed"_s);
    // Without the name lists a renamed package cannot be traced, so the link to Postal is unknown
    // and gets cleared. No attribute is created for Renamed, as the entity has no link to it.
    Repair(false);
    EXPECT_EQ(Messages.last(), u"2:Unknown package \"Postal\" used by attribute \"T.item0\""_s);
    EXPECT_EQ(Links(t), (QStringList{u"item0@#-1"_s}));

    // Without a handler nothing is reported and links are still cleared.
    Packages->OnMessage = nullptr;
    package->OnMessage = nullptr;
    a->PackageName = u"Gone"_s;
    a->PackageItem = 0;
    Messages.clear();
    // With no confirm handler the answer counts as no: the attribute is detached and kept.
    Packages->OnConfirmDelete = nullptr;
    Packages->RepairAttributeLinks();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Links(t), (QStringList{u"item0@#-1"_s}));
}

TEST_F(PackagesTest, TheModelLoadsThePackagesOfItsTarget)
{
    NewPackage(u"Kept"_s, 1)->SaveToFile();
    Dict->SetTargetDBMS(u"testsql"_s);
    ASSERT_EQ(Dict->Packages->PackageList->Count(), 1);
    EXPECT_EQ(Dict->Packages->GetPackage(0)->GetItem(0)->GetDatabaseSettings(),
              Dict->Packages->DatabaseSettings.get());
    // An empty target leaves no packages in the list.
    Dict->SetTargetDBMS(QString());
    EXPECT_EQ(Dict->Packages->PackageList->Count(), 0);
}

TEST_F(PackagesTest, MessagesAboutPackageObjectsKeepNoObject)
{
    TCRVPackage* package = NewPackage(u"P"_s, 1);
    // IsPackageItem is a hook that can be unset, so it is tested before it is called.
    ASSERT_TRUE(IsPackageItem);
    EXPECT_TRUE(IsPackageItem(package));
    EXPECT_TRUE(IsPackageItem(package->GetItem(0)));
    EXPECT_FALSE(IsPackageItem(Entity(u"T"_s)));
}

} // namespace

// A package of the program's own folder is read unless the user has one of that name; saving it
// writes the user's file and leaves the program's file as shipped.
TEST_F(PackagesTest, TheProgramsPackagesAreReadAndNeverRewritten)
{
    const QString shippedFolder = DefaultPackagesFolder() + Packages->DBID + u'/';
    QDir().mkpath(shippedFolder);
    // This file goes into the program's real folder, so its name borrows the end of a fresh
    // temporary directory name to avoid clashing with existing packages.
    const QString name = u"Shipped_"_s + QFileInfo(TarvikTest::NewTempDir()).fileName().right(8);
    // Removes the file in its destructor, so it also goes away when a failed ASSERT leaves the
    // test early.
    struct TRemove
    {
        QString File;
        ~TRemove() { QFile::remove(File); }
    } shipped{shippedFolder + name + u".apk"_s};
    {
        TCRVPackages maker(nullptr);
        maker.LoadForTarget(Packages->DBID);
        // Saving goes to the folder under PackagesBaseFolder, so the global points at the
        // program's folder just for this block. It must be restored before Packages loads or saves
        // again, or the user's files would land there.
        const QString base = PackagesBaseFolder;
        PackagesBaseFolder = DefaultPackagesFolder();
        TCRVPackage* package = maker.PackageList->Add(std::make_unique<TCRVPackage>(&maker));
        package->SetName(name);
        package->AddNewItem()->SetName(u"shipped"_s);
        package->SaveToFile();
        PackagesBaseFolder = base;
    }
    const QByteArray original = TarvikTest::ReadBytes(shipped.File);
    Packages->LoadForTarget(Packages->DBID);
    auto* package = static_cast<TCRVPackage*>(Packages->PackageList->FindByName(name));
    ASSERT_NE(package, nullptr);
    package->GetItem(0)->SetName(u"mine"_s);
    package->SetName(name + u"2"_s);
    package->SaveToFile();
    EXPECT_TRUE(QFileInfo::exists(Folder() + name + u"2.apk"_s));
    // Saving under another name normally deletes the former file. A package read from the
    // program's folder is the exception, and its file must stay the same byte for byte.
    EXPECT_EQ(TarvikTest::ReadBytes(shipped.File), original);

    // The user's file of the shipped name takes its place.
    package->SetName(name);
    package->SaveToFile();
    Packages->LoadForTarget(Packages->DBID);
    // Counted by hand, because a lookup by name would not reveal a duplicate. One hit whose item
    // is "mine" shows that the user's file hides the shipped one.
    int found = 0;
    for (int i = 0; i < Packages->PackageList->Count(); ++i)
        if (Packages->GetPackage(i)->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            ++found;
            EXPECT_EQ(Packages->GetPackage(i)->GetItem(0)->GetName(), u"mine"_s);
        }
    EXPECT_EQ(found, 1);
}
