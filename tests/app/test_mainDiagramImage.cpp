// The diagram image commands: their checks and the clipboard picture.

#include "app/mainDiagramImage.h"
#include "diagram/dgSelection.h"
#include "diagram/zDiagrams.h"
#include "foundation/zErrors.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

// Takes one main diagram through three stages in order: empty, with an unselected shape, and with
// that shape selected. The first two must be refused with a message, and the last must put a
// picture on the clipboard.
TEST(DiagramImageCommands, ChecksAndClipboardPicture)
{
    TCRVDataDictionary dictionary;
    TCRVDiagrams list;
    list.DataDictionary = &dictionary;
    TCRVDiagram* d = list.AddMainDiagram();
    const QString empty = "Cannot export as image because the diagram window is empty.";
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { CopyDiagramAsImage(d); }), empty);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { ExportDiagramImage(d); }), empty);
    // A null diagram is answered like an empty one.
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { CopyDiagramAsImage(nullptr); }), empty);

    TCRVEntity* e = dictionary.Add(std::make_unique<TCRVEntity>(&dictionary));
    e->SetID(1);
    e->SetName("CUSTOMER");
    auto* shape = static_cast<TDGControl*>(list.AddObjectToDiagram(e, d));
    shape->SetBounds(500, 400, shape->Width, shape->Height);
    d->RefreshAllObjects();
    // Emptied first, so a null image afterwards shows that the refused copy wrote nothing.
    QApplication::clipboard()->clear();
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { CopyDiagramAsImage(d); }), "No objects selected.");
    EXPECT_TRUE(QApplication::clipboard()->image().isNull()) << "the clipboard is unchanged";

    d->Selection->Add(shape);
    CopyDiagramAsImage(d);
    const QImage image = QApplication::clipboard()->image();
    // Four pixels are added each way, so a shape of 100 by 60 would give 104 by 64.
    EXPECT_EQ(image.size(), QSize(shape->Width + 4, shape->Height + 4)) << "the shape with its shadow";
    // The mask drops the alpha byte and leaves red, green and blue.
    EXPECT_EQ(image.pixel(image.width() - 1, 0) & 0xFFFFFF, 0xFFFFFFu) << "white behind the shadow";
}
