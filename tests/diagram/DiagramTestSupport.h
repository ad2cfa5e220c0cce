/*
 * Supplies the building blocks of the diagram tests: a windowless view, a flat coloured box
 * control, helpers that place, join and render shapes, and a fixture that fills a data dictionary.
 * FakeView and its canvas refer to each other: the view registers itself on construction and signs
 * off on destruction, unless CanvasDestroyed has cleared its pointer first. Rendering goes
 * straight from the canvas into an image, whose colours Pixel then reads back. ModelFixture passes
 * new objects to its dictionary and returns plain pointers that the tests use but don't own.
 */
#pragma once

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "foundation/zXMLUtils.h"

#include "tests/support/TestSupport.h"

#include <QImage>

#include <memory>
#include <vector>

namespace DiagramTest {

// A view without a window: records invalidations and keeps scroll positions like scroll bars.
class FakeView : public TDGCanvasView
{
public:
    explicit FakeView(TDGCanvas* Canvas, QSize Size = QSize(800, 600)) : m_Canvas(Canvas), m_Size(Size)
    {
        Canvas->SetView(this);
    }
    ~FakeView() override
    {
        // The pointer is null once CanvasDestroyed has run, so a view that outlives its canvas
        // makes no call on it.
        if (m_Canvas)
            m_Canvas->SetView(nullptr);
    }
    void InvalidateRect(const TRect& Rect) override { Invalidated.push_back(Rect); }
    void InvalidateAll() override { ++AllInvalidated; }
    void UpdateNow() override { ++Updates; }
    QSize ClientSize() const override { return m_Size; }
    int ScrollPosition(Qt::Orientation O) const override { return m_Pos[O == Qt::Horizontal ? 0 : 1]; }
    bool ScrollBarVisible(Qt::Orientation) const override { return true; }
    void SetScrollPosition(Qt::Orientation O, int P) override
    {
        const int i = O == Qt::Horizontal ? 0 : 1;
        const int page = i == 0 ? m_Size.width() : m_Size.height();
        // The furthest position is the range less one page: a range of 2000 with a width of 800
        // stops at 1200. The inner max keeps the upper bound from falling below 0, which
        // std::clamp doesn't allow; until SetScrollRange is called the range is 0 and the position
        // stays 0.
        P = std::clamp(P, 0, std::max(0, m_Range[i] - page));
        // An unchanged position, including one clamped back to where it was, sends no Scrolled
        // call.
        if (P == m_Pos[i])
            return;
        // Stored before the canvas is told, so a ScrollPosition call made from within Scrolled
        // already gets the new value.
        m_Pos[i] = P;
        m_Canvas->Scrolled(O, P, false);
    }
    void SetScrollRange(Qt::Orientation O, int Range, int Step) override
    {
        m_Range[O == Qt::Horizontal ? 0 : 1] = Range;
        LastStep = Step;
    }
    void SetCursorShape(Qt::CursorShape Shape) override { Cursor = Shape; }
    void CanvasDestroyed() override { m_Canvas = nullptr; }

    std::vector<TRect> Invalidated;
    int AllInvalidated = 0;
    int Updates = 0;
    int LastStep = 0;
    Qt::CursorShape Cursor = Qt::ArrowCursor;

private:
    TDGCanvas* m_Canvas;
    QSize m_Size;
    int m_Pos[2] = {0, 0};
    int m_Range[2] = {0, 0};
};

// A control that fills its rectangle with its brush, so tests see where it lands.
class BoxControl : public TDGControl
{
public:
    explicit BoxControl(TDGCanvas* Diagram) : TDGControl(Diagram) { ControlTag = QStringLiteral("BOXC"); }
    void PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom) override
    {
        Q_UNUSED(Zoom);
        // Uses the brush the painter has on entry, so the colour must be set before PaintContent
        // is called.
        Canvas.fillRect(Rect.ToQRect(), Canvas.brush());
        ++Paints;
    }
    int Paints = 0;
};

inline BoxControl* AddBox(TDGCanvas& Canvas, int Left, int Top, int Width, int Height)
{
    BoxControl* c = Canvas.CreateControl<BoxControl>();
    c->Shadow = false;
    c->SetBounds(Left, Top, Width, Height);
    // The low byte is red here: PaintsTheExposedArea reads such a box back through Pixel as
    // 0xFF0000.
    c->Brush().SetColor(0x0000FF);
    return c;
}

inline TDGConnector* Connect(TDGCanvas& Canvas, TDGControl* From, TDGControl* To)
{
    TDGConnector* k = Canvas.CreateControl<TDGConnector>();
    k->SetFromControl(From);
    k->SetToControl(To);
    // Comes after both ends are set, so the connector is never reported as changed with only one
    // of them.
    k->Changed();
    return k;
}

// A canvas with a plain setup for tests: no grid snapping surprises, a known size.
inline void PlainCanvas(TDGCanvas& Canvas, int Width = 2000, int Height = 2000)
{
    Canvas.SetShowGrid(false);
    Canvas.SetShowPageBreaks(false);
    Canvas.SetDiagramWidth(Width);
    Canvas.SetDiagramHeight(Height);
}

inline QImage Render(TDGCanvas& Canvas, QSize Size, int Zoom = 100)
{
    QImage image(Size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setBrush(Qt::white);
    Canvas.PaintObjects(p, MakeRect(0, 0, Size.width(), Size.height()), Zoom, true, false, true, false, 0, 0);
    return image;
}

// Saves a rendering among the test's temporary files, and into $TARVIK_DIAGRAM_PNG_DIR when set,
// for looking at.
inline void SaveImage(const QImage& Image, const QString& Name)
{
    // Created at the first call and shared by later calls in the same process, so a repeated Name
    // overwrites the earlier picture.
    static const QString folder = TarvikTest::NewTempDir();
    Image.save(folder + QLatin1Char('/') + Name);
    if (!qEnvironmentVariableIsEmpty("TARVIK_DIAGRAM_PNG_DIR"))
        Image.save(qEnvironmentVariable("TARVIK_DIAGRAM_PNG_DIR") + QLatin1Char('/') + Name);
}

inline QRgb Pixel(const QImage& Image, int X, int Y)
{
    // Drops the alpha byte, so that opaque white compares as 0xFFFFFF and not as 0xFFFFFFFF.
    return Image.pixel(X, Y) & 0xFFFFFF;
}

} // namespace DiagramTest

namespace DiagramTest {

// A small model, owned by its data dictionary.
class ModelFixture
{
public:
    // Declared before m_Removed and so destroyed after it: extracted objects are deleted while
    // their dictionary still exists.
    TCRVDataDictionary Dictionary;

    template <class T> T* Add(const QString& Name)
    {
        // Ownership moves into the dictionary; the returned pointer only refers to the object.
        T* raw = Dictionary.Add(std::make_unique<T>(&Dictionary));
        raw->SetID(m_NextID++);
        // Both IDs get the same number, counted up from 1 for each object made through Add.
        raw->LoadedID = raw->ID();
        raw->SetName(Name);
        return raw;
    }
    TCRVEntity* Entity(const QString& Name) { return Add<TCRVEntity>(Name); }
    TCRVAttribute* Attribute(TCRVEntity* E, const QString& Name, bool PrimaryKey = false,
                             const QString& Type = "INTEGER")
    {
        // The cast relies on AddChildObject creating the class it is given. The entity creates the
        // attribute, so no number is taken from m_NextID.
        auto* a = static_cast<TCRVAttribute*>(E->AddChildObject(ClassOf<TCRVAttribute>(), false));
        a->SetName(Name);
        a->GetDataType()->DataType = Type;
        a->GetDataType()->PhysName = Type.toLower();
        if (PrimaryKey)
            a->SetPrimaryKey(true);
        return a;
    }
    TCRVIndex* Index(TCRVEntity* E, const QString& Name, QList<TCRVAttribute*> Columns,
                     quint8 KeyKind = ikOther)
    {
        auto* index = static_cast<TCRVIndex*>(E->AddChildObject(ClassOf<TCRVIndex>(), false));
        index->SetNameTemplate(Name);
        // Columns are added in list order.
        for (const TCRVAttribute* a : Columns)
            index->AddColumn(a, QString());
        index->KeyKind = KeyKind;
        return index;
    }
    TCRVRelationship* Relationship(TCRVNamedObject* Parent, TCRVNamedObject* Child, quint8 Type = 0,
                                   quint8 Cardinality = 0, const QString& Name = "R")
    {
        TCRVRelationship* r = Add<TCRVRelationship>(Name);
        // A relationship is named by its template.
        r->SetNameTemplate(Name);
        // The ends are stored as IDs, not pointers, so both objects must exist and have their IDs
        // before this call.
        r->ParentObjectID = Parent->ID();
        r->ChildObjectID = Child->ID();
        r->RelationshipType = Type;
        r->Cardinality = Cardinality;
        return r;
    }
    // Takes an object out of the model; it lives on until the fixture goes.
    void Remove(TCRVNamedObject* Object) { m_Removed.push_back(Dictionary.Extract(Object)); }

private:
    std::vector<std::unique_ptr<TCRVNamedObject>> m_Removed;
    int m_NextID = 1;
};

} // namespace DiagramTest

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in the global namespace
// beside QString and not in DiagramTest. Failed comparisons then show the quoted text.
inline void PrintTo(const QString& Text, std::ostream* Stream)
{
    *Stream << '"' << Text.toStdString() << '"';
}
