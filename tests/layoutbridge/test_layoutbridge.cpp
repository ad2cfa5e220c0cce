// The bridge library as the program uses it: loaded by name beside the test, called, unloaded.

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using TLayoutGraph = int (*)(const char*, const char*, char**);
using TDeleteOutputGraph = void (*)(char*);

// The answer of one call with the library loaded and unloaded around it; "<null>" for none.
QString LayoutOnce(const char* Graph)
{
    // The name has no suffix because QLibrary adds the platform's own.
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath("layoutbridge"));
    EXPECT_TRUE(library.load()) << library.errorString().toStdString();
    auto layout = reinterpret_cast<TLayoutGraph>(library.resolve("LayoutGraph"));
    auto release = reinterpret_cast<TDeleteOutputGraph>(library.resolve("DeleteOutputGraph"));
    // EXPECT_TRUE does not leave the function, so a failed load also gets here, with both pointers
    // null; calling them would crash the test run.
    if (!layout || !release)
        return "<unbound>";
    char* answer = nullptr;
    layout("dot", Graph, &answer);
    // fromUtf8 copies the text, so the result outlives both the release of the buffer and the
    // unloading of the library.
    const QString text = answer ? QString::fromUtf8(answer) : QStringLiteral("<null>");
    release(answer);
    library.unload();
    return text;
}

} // namespace

TEST(LayoutBridge, PlainAnswerOfOneEdge)
{
    const QString answer = LayoutOnce("digraph G { a -> b; }");
    const QStringList lines = answer.trimmed().split('\n');
    // Five lines are the least a full answer can have here: graph, two nodes, one edge and stop.
    // ASSERT ends the test before first() and last() could run on an empty list.
    ASSERT_GE(lines.size(), 5) << answer.toStdString();
    EXPECT_TRUE(lines.first().startsWith("graph "));
    // The space after the name keeps a longer name that starts with "a" from matching.
    EXPECT_EQ(lines.filter(QRegularExpression("^node a ")).size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression("^node b ")).size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression("^edge a b ")).size(), 1);
    EXPECT_EQ(lines.last(), "stop");
    // LayoutOnce loads the library anew, so this also covers a second load in the same process.
    EXPECT_EQ(LayoutOnce("digraph G { a -> b; }"), answer) << "no state between calls";
}

TEST(LayoutBridge, UnreadableTextAndNullPointers)
{
    EXPECT_EQ(LayoutOnce("digraph G { a -> ; {{"), "<null>");
    EXPECT_EQ(LayoutOnce(""), "<null>");
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath("layoutbridge"));
    ASSERT_TRUE(library.load());
    auto layout = reinterpret_cast<TLayoutGraph>(library.resolve("LayoutGraph"));
    auto release = reinterpret_cast<TDeleteOutputGraph>(library.resolve("DeleteOutputGraph"));
    release(nullptr);
    EXPECT_NE(layout("dot", nullptr, nullptr), 0);
    // The pointer starts as a non-null dummy, so the null check below passes only if the failed
    // call itself cleared it.
    char* answer = reinterpret_cast<char*>(1);
    EXPECT_NE(layout("no-such-engine", "digraph G { a; }", &answer), 0);
    EXPECT_EQ(answer, nullptr);
    ASSERT_NE(library.resolve("lt_preloaded_symbols"), nullptr);
}
