// The sample model the program opens on its first run is written by the program itself: this
// test builds it through the model classes and saves it with the project writer. Run with
// TARVIK_WRITE_SAMPLE set to a folder (the source tree's "samples") to write the file there.

#include "tests/projects/ProjectTestSupport.h"
#include "tests/projects/SampleProject.h"

#include "projects/zVersions.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zCodePage.h"
#include "foundation/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QFile>

using namespace ProjectTest;
using namespace Qt::StringLiterals;

namespace {

class SampleProjectTest : public ProjectFixture
{
protected:
    // The sample saved into Folder under its bare name, so the file names no folder of this
    // machine.
    QString WriteSample(const QString& Folder)
    {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(Folder);
        {
            TCRVProjectPtr project = NewProject();
            BuildOnlineShop(*project);
            project->SetFileName(SampleFileName);
            project->Save();
        }
        QDir::setCurrent(previous);
        return Folder + u'/' + SampleFileName;
    }

    static QString WithoutSaveDate(const QByteArray& Bytes)
    {
        QString text;
        RemoveXMLElements(u"MODIFIED"_s, DecodeFileText(Bytes), text);
        return text;
    }

    static QString ShippedSample() { return TarvikTest::SourceDir() + u"/samples/"_s + SampleFileName; }
};

TEST_F(SampleProjectTest, TheShippedSampleIsWhatTheGeneratorWrites)
{
    const QByteArray target = qgetenv("TARVIK_WRITE_SAMPLE");
    if (!target.isEmpty())
        WriteSample(QString::fromLocal8Bit(target));
    const QString written = WriteSample(Folder.chopped(1));
    ASSERT_TRUE(QFile::exists(ShippedSample())) << "run with TARVIK_WRITE_SAMPLE=<source>/samples";
    EXPECT_EQ(WithoutSaveDate(TarvikTest::ReadBytes(written)),
              WithoutSaveDate(TarvikTest::ReadBytes(ShippedSample())))
        << "the generator changed: run with TARVIK_WRITE_SAMPLE=<source>/samples and commit the file";
}

TEST_F(SampleProjectTest, TheSampleOpensWithItsModelAndDiagrams)
{
    const QString copy = Folder + SampleFileName;
    ASSERT_TRUE(QFile::copy(ShippedSample(), copy));
    TCRVProjectPtr project = NewProject();
    project->Open(copy);
    EXPECT_FALSE(project->HasUnsavedChanges());
    EXPECT_EQ(project->GetProjectName(), u"Online shop"_s);
    EXPECT_EQ(project->DataDictionary->GetDBID(), u"postgresql9"_s);
    EXPECT_EQ(project->DataDictionary->CountOfClass(ClassOf<TCRVEntity>()), 13);
    EXPECT_GE(project->DataDictionary->CountOfClass(ClassOf<TCRVRelationship>()), 14);
    QStringList names;
    project->Diagrams->GetDiagramNames(names);
    EXPECT_EQ(names, (QStringList{u"Main Diagram"_s, u"Sales"_s, u"Catalogue"_s}));
    const TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    ASSERT_NE(main, nullptr);
    for (TCRVNamedObject* item : project->DataDictionary->Items())
        if (dynamic_cast<TCRVEntity*>(item))
            EXPECT_NE(main->FindControlByObjectID(item->ID()), nullptr) << qPrintable(item->GetName());
    auto* stamp = static_cast<TCRVStamp*>(project->DataDictionary->FindFirstOfClass(ClassOf<TCRVStamp>()));
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->ProjectName, u"Online shop"_s);
    EXPECT_EQ(stamp->DBMSName, u"PostgreSQL 9"_s);

    // Saved again, it keeps its bytes but for the file name and the date of saving.
    const QByteArray before = TarvikTest::ReadBytes(copy);
    project->Save();
    QByteArray after = TarvikTest::ReadBytes(copy);
    after.replace(copy.toUtf8(), SampleFileName.toUtf8());
    EXPECT_EQ(WithoutSaveDate(after), WithoutSaveDate(before));
}

// The main diagram as the program draws it; with TARVIK_SCREENSHOT_DIR set it is written there as
// "sample-main-diagram.png" to be looked at.
TEST_F(SampleProjectTest, TheSampleDiagramIsDrawn)
{
    const QString copy = Folder + SampleFileName;
    ASSERT_TRUE(QFile::copy(ShippedSample(), copy));
    TCRVProjectPtr project = NewProject();
    project->Open(copy);
    TCRVDiagram* main = project->Diagrams->GetMainDiagram();
    ASSERT_NE(main, nullptr);
    project->RefreshAllDiagrams();
    const int width = main->GetContentRight(false, true) + 20;
    const int height = main->GetContentBottom(false, true) + 20;
    ASSERT_GT(width, 100);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        main->PaintObjects(painter, TRect{0, 0, width, height}, 100, true, false, true, false, 0, 0);
    }
    const QByteArray folder = qgetenv("TARVIK_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(folder) + u"/sample-main-diagram.png"_s));
}

TEST_F(SampleProjectTest, TheSampleFitsItsTargetWithoutMessages)
{
    const QString copy = Folder + SampleFileName;
    ASSERT_TRUE(QFile::copy(ShippedSample(), copy));
    TCRVProjectPtr project = NewProject();
    project->Open(copy);
    QStringList messages;
    project->DataDictionary->OnMessage = [&messages](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject* Item,
                                                     const QString& Text) {
        if (Kind == mkError || Kind == mkWarning)
            messages.append((Item ? Item->GetName() + u": "_s : QString()) + Text);
    };
    project->DataDictionary->AdaptToTarget();
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
    EXPECT_FALSE(project->HasUnsavedChanges());
}

} // namespace
