/*
 * Arranges the diagram's controls by writing them as DOT text, passing that to a library loaded at
 * run time and moving the controls to the returned positions. Layout runs the sequence: load,
 * MakeGraph, the library call, ApplyAnswer, release. NodeName ties the two directions together, so
 * Controls must keep its order between MakeGraph and ApplyAnswer. The two function pointers point
 * into the loaded library and are cleared with it.
 */
#include "diagram/zGraphVizLayout.h"

#include "foundation/zErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// Takes a comma or a dot as the decimal sign, so "1,5" gives 1.5. "inf" and "nan" would parse,
// hence the finite check; the error quotes the text as it came.
double ReadNumber(const QString& Text)
{
    bool ok = false;
    QString t = Text;
    const double value = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw ECRVError(QStringLiteral("\"%1\" is not a valid floating point value.").arg(Text));
    return value;
}

} // namespace

TCRVGraphVizLayout::~TCRVGraphVizLayout()
{
    ReleaseLayoutBridge();
}

bool TCRVGraphVizLayout::LoadLayoutBridge()
{
    if (m_Library && LayoutGraphProc && DeleteOutputGraphProc)
        return true;
    m_Library = new QLibrary(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("layoutbridge")));
    if (m_Library->load()) {
        LayoutGraphProc = reinterpret_cast<TLayoutGraphProc>(m_Library->resolve("LayoutGraph"));
        DeleteOutputGraphProc = reinterpret_cast<TDeleteOutputGraphProc>(m_Library->resolve("DeleteOutputGraph"));
        if (LayoutGraphProc && DeleteOutputGraphProc)
            return true;
    }
    // A failed load or one missing function ends here too, so no half-loaded state remains and a
    // later call starts afresh.
    ReleaseLayoutBridge();
    return false;
}

void TCRVGraphVizLayout::ReleaseLayoutBridge()
{
    // Without a loaded library this does nothing harmful, so the destructor may call it again
    // after Layout has released.
    LayoutGraphProc = nullptr;
    DeleteOutputGraphProc = nullptr;
    if (m_Library) {
        m_Library->unload();
        delete m_Library;
        m_Library = nullptr;
    }
}

QString TCRVGraphVizLayout::NodeName(int Index) const
{
    const TDGControl* c = Controls.Items.at(size_t(Index));
    if (c->ModelObject())
        return QStringLiteral("n") + QString::number(ModelObjectID(c->ModelObject()));
    return QStringLiteral("c") + QString::number(Index);
}

QString TCRVGraphVizLayout::MakeGraph() const
{
    const QString direction = Direction.toLower();
    // "Right to left" also contains "left": it gives rankdir=LR with the edges swapped below, as
    // "bottom to top" gives TB with swapped edges.
    const bool leftRight = direction.contains(QLatin1String("left"));
    const bool reversed = direction.contains(QLatin1String("right to")) || direction.contains(QLatin1String("bottom to"));
    const QString crlf = QStringLiteral("\r\n");
    QString dot = QStringLiteral("digraph G {") + crlf + QStringLiteral("  ordering=out;") + crlf +
                  (leftRight ? QStringLiteral(" rankdir=LR;") : QStringLiteral(" rankdir=TB;")) + crlf;
    QHash<const TDGControl*, QString> names;
    for (int i = 0; i < Controls.Count(); ++i) {
        const TDGControl* c = Controls.Items[size_t(i)];
        // A control listed twice becomes one node, named by its first place.
        if (names.contains(c))
            continue;
        names.insert(c, NodeName(i));
        // DOT sizes and "plain" positions share one unit, so canvas units go out and come back
        // unscaled. The added 80 and 90 keep space between neighbouring boxes.
        dot += QLatin1Char('"') + names.value(c) + QStringLiteral("\" [shape=box,width=") +
               QString::number(c->Width + 80) + QStringLiteral(",height=") + QString::number(c->Height + 90) +
               QStringLiteral("];") + crlf;
    }
    for (int i = 0; i < Diagram->ConnectorCount(); ++i) {
        const TDGConnector* k = Diagram->GetConnector(i);
        // A connector with an end outside Controls has no node name to refer to.
        if (!names.contains(k->FromControl()) || !names.contains(k->ToControl()))
            continue;
        QString from = names.value(k->FromControl()), to = names.value(k->ToControl());
        if (reversed)
            std::swap(from, to);
        dot += QLatin1Char('"') + from + QStringLiteral("\" -> \"") + to + QStringLiteral("\" [label=\"e") +
               QString::number(ModelObjectID(k->ModelObject())) + QStringLiteral("\"];") + crlf;
    }
    return dot + QLatin1Char('}') + crlf;
}

void TCRVGraphVizLayout::ApplyAnswer(const QString& Answer)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QHash<QString, TDGControl*> byName;
    // Where controls share a model object, and so a name, the first one gets the position.
    for (int i = 0; i < Controls.Count(); ++i)
        if (!byName.contains(NodeName(i)))
            byName.insert(NodeName(i), Controls.Items[size_t(i)]);
    const QStringList lines = Answer.split(QRegularExpression(QStringLiteral("\r?\n")));
    if (lines.isEmpty())
        return;
    // "graph scale width height": the height turns Graphviz's upward y into the canvas's.
    const QStringList head = lines.first().trimmed().split(blanks, Qt::SkipEmptyParts);
    // An empty or foreign answer leaves the controls where they are.
    if (head.size() < 4 || head[0].compare(QLatin1String("graph"), Qt::CaseInsensitive) != 0)
        return;
    const double height = ReadNumber(head[3]);
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].left(4).compare(QLatin1String("node"), Qt::CaseInsensitive) != 0)
            continue;
        const QStringList f = lines[i].trimmed().split(blanks, Qt::SkipEmptyParts);
        if (f.size() < 4)
            continue;
        QString name = f[1];
        if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')) && name.size() >= 2)
            name = name.mid(1, name.size() - 2);
        TDGControl* c = byName.value(name);
        if (!c)
            continue;
        const double x = ReadNumber(f[2]), y = height - ReadNumber(f[3]);
        // Graphviz answers the centre of each box.
        c->Invalidate();
        // With a graph height of 300, a node at y 250 has its centre at 50 on the canvas; a
        // control 40 high then gets Top 30.
        c->Left = int(std::nearbyint(x)) - c->Width / 2;
        c->Top = int(std::nearbyint(y)) - c->Height / 2;
        c->Invalidate();
    }
}

void TCRVGraphVizLayout::Layout()
{
    // Releases the library on every way out, including the exceptions thrown below and in
    // ApplyAnswer.
    struct Release
    {
        TCRVGraphVizLayout* Layout;
        ~Release() { Layout->ReleaseLayoutBridge(); }
    } release{this};
    if (!LoadLayoutBridge())
        throw ECRVError(QStringLiteral("Function not available: Could not initialize the Graphviz layout library."));
    const QByteArray dot = MakeGraph().toUtf8();
    char* answer = nullptr;
    LayoutGraphProc("dot", dot.constData(), &answer);
    // The text is copied before the buffer goes back to the library that made it.
    const QString text = answer ? QString::fromUtf8(answer) : QString();
    DeleteOutputGraphProc(answer);
    ApplyAnswer(text);
}
