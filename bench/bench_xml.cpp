/*
 * Times the XML element functions and the reading of a settings list on generated text. MakeObject
 * writes one entity, MakeModelText repeats it up to a wanted size, and the benchmarks read, strip
 * or search the result. The text is prepared before the timed loop. MakeObject and
 * ReadEveryElement have to agree on the order of the tags, because the reader goes through each
 * block with one position and does not turn back. Rates count characters for text in memory and
 * UTF-8 bytes for the file.
 */
#include "foundation/zSettingsList.h"
#include "foundation/zXMLUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// An object of a model file: a block of value elements and a list of nested blocks.
QString MakeObject(int Id)
{
    // Built from the inside out, since MakeXMLBlock takes finished content: the twelve attributes
    // first, then the entity around them.
    QString attrs;
    for (int a = 0; a < 12; ++a) {
        QString attr;
        attr += MakeXMLElement(QStringLiteral("ID"), QString::number(a));
        attr += MakeXMLElement(QStringLiteral("NAME"), QStringLiteral("column_%1_of_%2").arg(a).arg(Id));
        attr += MakeXMLElement(QStringLiteral("DATATYPE"), QStringLiteral("VARCHAR(%1)").arg(10 + a));
        attr += MakeXMLElement(QStringLiteral("NOTNULL"), QStringLiteral("1"));
        // The & and < are characters that XML text can hold only in escaped form, and the comment
        // below puts a line break inside a value, so the values are not all plain words.
        attr += MakeXMLElement(QStringLiteral("DEFAULTVALUE"), QStringLiteral("'a' & \"b\" <c>"));
        attr += MakeXMLElement(QStringLiteral("COMMENTS"), QStringLiteral("A comment\r\nover two lines"));
        attrs += MakeXMLBlock(QStringLiteral("ATTR"), attr);
    }
    QString object;
    object += MakeXMLElement(QStringLiteral("ID"), QString::number(Id));
    object += MakeXMLElement(QStringLiteral("NAME"), QStringLiteral("TABLE_%1").arg(Id));
    object += MakeXMLElement(QStringLiteral("CAPTION"), QStringLiteral("Table number %1").arg(Id));
    // With the comments of the twelve attributes this makes 13 COMMENTS elements per object, at
    // two depths, which are the ones BM_RemoveXMLElements takes out.
    object += MakeXMLElement(QStringLiteral("COMMENTS"), QString(300, QLatin1Char('c')));
    object += MakeXMLElement(QStringLiteral("TABLEOPTIONS"), QStringLiteral("ENGINE=InnoDB"));
    object += MakeXMLBlock(QStringLiteral("ATTRS"), attrs);
    return MakeXMLBlock(QStringLiteral("ENTITY"), object);
}

// Objects until the text holds at least Bytes characters.
QString MakeModelText(qsizetype Bytes, int* Objects = nullptr)
{
    QString entities;
    int id = 0;
    // Whole objects are added, so the text ends up to one object beyond Bytes, and the DATADICT
    // tags come on top. Ids start at 0, so id is also the number of objects made; a Bytes of 0
    // makes none.
    while (entities.size() < Bytes)
        entities += MakeObject(id++);
    if (Objects)
        *Objects = id;
    return MakeXMLBlock(QStringLiteral("DATADICT"), entities);
}

// Reads every element of every object, walking each list with one position variable.
qint64 ReadEveryElement(const QString& XML)
{
    // Both lists follow the order in which MakeObject writes the tags and must change with it.
    // They are static, so the timed passes after the first do not build them again.
    static const QStringList objectTags = {QStringLiteral("ID"), QStringLiteral("NAME"),
                                           QStringLiteral("CAPTION"), QStringLiteral("COMMENTS"),
                                           QStringLiteral("TABLEOPTIONS")};
    static const QStringList attrTags = {QStringLiteral("ID"),           QStringLiteral("NAME"),
                                         QStringLiteral("DATATYPE"),     QStringLiteral("NOTNULL"),
                                         QStringLiteral("DEFAULTVALUE"), QStringLiteral("COMMENTS")};
    qint64 elements = 0;
    int pos = 0;
    QString dict, entity, attrs, attr, value;
    ExtractXMLElement(QStringLiteral("DATADICT"), pos, XML, dict, QString());
    int entityPos = 0;
    while (TryReadXMLElement(QStringLiteral("ENTITY"), entityPos, dict, entity)) {
        // Positions are relative to the text they walk. Each extracted block is a new string, so
        // p, attrPos and q start again at 0 while entityPos goes on through the dictionary.
        int p = 0;
        for (const QString& tag : objectTags) {
            ReadXMLElement(tag, p, entity, value, QString());
            ++elements;
        }
        ExtractXMLElement(QStringLiteral("ATTRS"), p, entity, attrs, QString());
        int attrPos = 0;
        while (TryReadXMLElement(QStringLiteral("ATTR"), attrPos, attrs, attr)) {
            int q = 0;
            for (const QString& tag : attrTags) {
                ReadXMLElement(tag, q, attr, value, QString());
                ++elements;
            }
            // Counts the ATTR block itself, after its six values.
            ++elements;
        }
        // Counts the ENTITY and ATTRS blocks. One object thus gives 5 + 12 * 7 + 2 = 91 elements;
        // the outer DATADICT is not counted.
        elements += 2;
    }
    return elements;
}

void BM_ReadEveryElement(benchmark::State& State)
{
    int objects = 0;
    // The argument is in millions of characters: 2 and 20.
    const QString xml = MakeModelText(State.range(0) * 1000 * 1000, &objects);
    qint64 elements = 0;
    // The count is assigned anew in each pass, so the counter below shows the elements of one pass
    // and not a total.
    for (auto _ : State)
        benchmark::DoNotOptimize(elements = ReadEveryElement(xml));
    State.counters["objects"] = objects;
    State.counters["elements"] = double(elements);
    State.SetBytesProcessed(State.iterations() * xml.size());
}
BENCHMARK(BM_ReadEveryElement)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_RemoveXMLElements(benchmark::State& State)
{
    const QString xml = MakeModelText(State.range(0) * 1000 * 1000);
    QString result;
    for (auto _ : State)
        RemoveXMLElements(QStringLiteral("COMMENTS"), xml, result);
    State.SetBytesProcessed(State.iterations() * xml.size());
}
BENCHMARK(BM_RemoveXMLElements)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_SettingsListReadFromXML(benchmark::State& State)
{
    TCRVSettingsList list;
    for (int i = 0; i < State.range(0); ++i)
        list.SetValue(QStringLiteral("Setting_%1").arg(i), QStringLiteral("value <%1> & more").arg(i));
    int pos = 0;
    QString content;
    // ReadFromXML is given what stands inside the S element, so the wrapper is taken off here,
    // before timing starts.
    ExtractXMLElement(QStringLiteral("S"), pos, list.GetXML(QStringLiteral("S")), content, QString());
    for (auto _ : State) {
        // A new list each time, so every pass reads into an empty one; creating and destroying it
        // is timed too.
        TCRVSettingsList back;
        back.ReadFromXML(content);
        benchmark::DoNotOptimize(back.Count());
    }
    State.SetBytesProcessed(State.iterations() * content.size());
}
BENCHMARK(BM_SettingsListReadFromXML)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FindXMLElementInFile(benchmark::State& State)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/versions.tvk");
    QByteArray bytes;
    // One version of about 2 MB, put into the file ten times. The text is plain ASCII, so its
    // UTF-8 bytes equal its characters.
    const QByteArray version =
        MakeXMLBlock(QStringLiteral("VERSION"), MakeModelText(2 * 1000 * 1000)).toUtf8();
    for (int i = 0; i < 10; ++i)
        bytes += version;
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing writes out what is still buffered; the search below opens the file by its name.
    f.close();
    for (auto _ : State) {
        qint64 start = 0, finish = 0;
        int found = 0;
        while (FindXMLElementInFile(file, start, finish, QStringLiteral("VERSION"))) {
            ++found;
            // Goes on behind the block just found; without this step the next call would begin at
            // the same block again. The loop ends when no further VERSION is found.
            start = finish + 1;
        }
        benchmark::DoNotOptimize(found);
    }
    State.SetBytesProcessed(State.iterations() * bytes.size());
}
BENCHMARK(BM_FindXMLElementInFile)->Unit(benchmark::kMillisecond);

} // namespace
