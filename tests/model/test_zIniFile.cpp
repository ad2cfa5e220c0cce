/*
 * Checks how TCRVIniFile reads, changes and saves ini text. Most tests load text straight from
 * memory; the last one goes through files on disk. Reads return the caller's default when a value
 * cannot be found or parsed. Writes edit the loaded text in place, so the tests compare the whole
 * of Text() after a series of writes: the untouched lines, their order and their line ends are as
 * much a part of the result as the new value.
 */
#include "model/zIniFile.h"

#include "foundation/zErrors.h"
#include "tests/support/TestSupport.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ModelTest;

TCRVIniFile Ini(const char* Text)
{
    TCRVIniFile ini;
    ini.LoadFromText(S(Text));
    return ini;
}

TEST(IniFile, ReadingRules)
{
    // The text mixes CR LF and LF and ends without a line end, so x=1 also shows that an
    // unterminated last line is read.
    const TCRVIniFile ini = Ini("orphan=before any section\r\n"
                                "  [ General ]  \r\n"
                                "; dbmsname=commented out\r\n"
                                "\r\n"
                                "  DBMSName =  My target  \r\n"
                                "dbmsname=second occurrence\r\n"
                                "filter=a=b;c\r\n"
                                "no equals sign\r\n"
                                "empty=\r\n"
                                "[general]\r\n"
                                "drivername=from the second section\r\n"
                                "[other]\n"
                                "x=1");
    QString v;
    // A key ahead of the first section header belongs to no section, not even to the one that
    // follows it.
    EXPECT_FALSE(ini.ReadValue(S("general"), S("orphan"), v));
    // The first occurrence of a key wins, section and key match in any letter case, and the blanks
    // around the value are cut off while the one inside it stays.
    EXPECT_EQ(ini.ReadString(S("GENERAL"), S("dbmsname"), S("d")), S("My target"));
    // The line is split at its first equals sign only, and a semicolon inside a value starts no
    // comment.
    EXPECT_EQ(ini.ReadString(S("general"), S("filter"), S("d")), S("a=b;c"));
    EXPECT_EQ(ini.ReadString(S("general"), S("no equals sign"), S("d")), S("d"));
    // A key with nothing after the equals sign counts as present, unlike a missing key, for which
    // ReadValue returns false.
    EXPECT_TRUE(ini.ReadValue(S("general"), S("empty"), v));
    EXPECT_EQ(v, QString());
    EXPECT_EQ(ini.ReadString(S("general"), S("drivername"), S("d")),
              S("d")); // a repeated section is never read
    EXPECT_EQ(ini.ReadString(S("Other"), S("X"), S("d")), S("1"));
    EXPECT_TRUE(ini.SectionExists(S("OTHER")));
    EXPECT_FALSE(ini.SectionExists(S("missing")));
}

TEST(IniFile, IntegersAndBooleans)
{
    struct Case
    {
        const char* Text;
        bool Number;
        int Value;
    };
    // Hexadecimal text is taken as a 32-bit pattern, so 0xFFFFFFFF is -1. Nine hexadecimal digits,
    // a decimal number beyond 32 bits, a bare sign or prefix and trailing letters make the whole
    // text no number; nothing is read up to the bad character.
    const Case cases[] = {{"30", true, 30},          {"-5", true, -5},   {"+7", true, 7},
                          {"0x40", true, 64},        {"0X1f", true, 31}, {"0xFFFFFFFF", true, -1},
                          {"0x", false, 0},          {"0x1G", false, 0}, {"abc", false, 0},
                          {"12a", false, 0},         {"", false, 0},     {"99999999999", false, 0},
                          {"0x123456789", false, 0}, {"-", false, 0}};
    for (const Case& c : cases) {
        TCRVIniFile ini;
        ini.LoadFromText(S("[s]\nk=") + S(c.Text));
        // The default 12345 is none of the expected values, so a fallback cannot be mistaken for a
        // parsed number.
        EXPECT_EQ(ini.ReadInteger(S("s"), S("k"), 12345), c.Number ? c.Value : 12345) << c.Text;
    }
    const TCRVIniFile ini = Ini("[s]\nlen=abc\nhex=0x40\nflag=yes\ntwo=2\nzero=0\nblank=\n");
    EXPECT_EQ(ini.ReadInteger(S("s"), S("len"), 30), 30);
    EXPECT_EQ(ini.ReadInteger(S("s"), S("hex"), 30), 64);
    EXPECT_EQ(ini.ReadInteger(S("s"), S("blank"), 30), 30);
    EXPECT_EQ(ini.ReadInteger(S("s"), S("missing"), 30), 30);
    // The text "yes" is no number, so the default comes back whichever it is. A number decides by
    // itself: 2 gives true against a default of false, and 0 gives false against a default of
    // true.
    EXPECT_FALSE(ini.ReadBool(S("s"), S("flag"), false));
    EXPECT_TRUE(ini.ReadBool(S("s"), S("flag"), true));
    EXPECT_TRUE(ini.ReadBool(S("s"), S("two"), false));
    EXPECT_FALSE(ini.ReadBool(S("s"), S("zero"), true));
}

TEST(IniFile, WritingKeepsEveryOtherLine)
{
    TCRVIniFile ini = Ini("; header comment\r\n"
                          "[general]\r\n"
                          "  dbmsname = Old  \r\n"
                          "other=x\r\n"
                          "\r\n"
                          "; about the next section\r\n"
                          "[keys]\r\n"
                          "a=1\r\n");
    // Replacing a value keeps the indent and the spelling of the key in the text, but not the
    // blanks around the equals sign or after the value.
    ini.WriteString(S("GENERAL"), S("DBMSNAME"), S("New"));
    // A new key goes right after other=x, ahead of the blank line and the comment that lead over
    // to the next section.
    ini.WriteString(S("general"), S("added"), S("y"));
    ini.WriteString(S("keys"), S("a"), S("1"));
    // A missing section is added at the end behind a blank line; the second write then finds its
    // key and replaces the value instead of adding another line.
    ini.WriteString(S("fresh"), S("k"), S("v"));
    ini.WriteString(S("fresh"), S("k"), S("w"));
    ini.WriteString(S("general"), S("added"), S("z"));
    EXPECT_EQ(ini.Text(), S("; header comment\r\n"
                            "[general]\r\n"
                            "  dbmsname=New\r\n"
                            "other=x\r\n"
                            "added=z\r\n"
                            "\r\n"
                            "; about the next section\r\n"
                            "[keys]\r\n"
                            "a=1\r\n"
                            "\r\n"
                            "[fresh]\r\n"
                            "k=w\r\n"));
    // Reading after writing gives the new values without loading the text again.
    EXPECT_EQ(ini.ReadString(S("general"), S("dbmsname"), QString()), S("New"));
    EXPECT_EQ(ini.ReadString(S("fresh"), S("k"), QString()), S("w"));
    EXPECT_EQ(ini.ReadString(S("GENERAL"), S("Added"), QString()), S("z"));
    EXPECT_EQ(ini.ReadString(S("keys"), S("a"), QString()), S("1"));
}

TEST(IniFile, WritingKeepsLineEndsAndMakesValuesOneLine)
{
    TCRVIniFile lf = Ini("[a]\nx=1\n[b]\ny=2");
    // Line breaks in a value, CR LF and LF alike, are written as #13#10, because a real one would
    // split the value into further lines of the file. The last line had no line end and gets one
    // before the new key follows it.
    lf.WriteString(S("b"), S("z"), S("line1\r\nline2\nline3"));
    lf.WriteString(S("c"), S("k"), S("v"));
    EXPECT_EQ(lf.Text(), S("[a]\nx=1\n[b]\ny=2\nz=line1#13#10line2#13#10line3\n\n[c]\nk=v\n"));

    // Without any text to take line ends from, CR LF is used, and the first section gets no blank
    // line ahead of it.
    TCRVIniFile empty;
    empty.WriteString(S("s"), S("k"), S("v"));
    EXPECT_EQ(empty.Text(), S("[s]\r\nk=v\r\n"));

    // A CR alone ends a line too, so z is a key of its own and not a part of the value of y.
    TCRVIniFile mixed = Ini("[a]\r\nx=1\ny=2\rz=3\r\n\r");
    EXPECT_EQ(mixed.Text(), S("[a]\r\nx=1\ny=2\rz=3\r\n\r"));
    EXPECT_EQ(mixed.ReadString(S("a"), S("y"), QString()), S("2"));
    EXPECT_EQ(mixed.ReadString(S("a"), S("z"), QString()), S("3"));
    // LF CR is two line ends, CR CR LF a CR and a CR LF.
    TCRVIniFile doubled = Ini("\n\r[a]\n\rw=4\r\r\nv=5\n\n");
    EXPECT_EQ(doubled.Text(), S("\n\r[a]\n\rw=4\r\r\nv=5\n\n"));
    EXPECT_EQ(doubled.ReadString(S("a"), S("w"), QString()), S("4"));
    EXPECT_EQ(doubled.ReadString(S("a"), S("v"), QString()), S("5"));
    // The new key follows v=5 and stays ahead of the blank line at the end; the odd line ends
    // before it are left as they are.
    doubled.WriteString(S("a"), S("u"), S("6"));
    EXPECT_EQ(doubled.Text(), S("\n\r[a]\n\rw=4\r\r\nv=5\nu=6\n\n"));
}

TEST(IniFile, FilesKeepTheirBytesAndReportWriteFailures)
{
    const QString dir = TarvikTest::NewTempDir();
    const QString path = dir + S("/t.def");
    // The bytes start with a UTF-8 byte order mark and hold a two-byte letter. Saving must put the
    // mark back, or an unchanged file would differ after a round trip.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF[s]\r\nname=Caf\xC3\xA9\r\n");
    TarvikTest::WriteBytes(path, bytes);
    TCRVIniFile ini(path);
    EXPECT_EQ(ini.ReadString(S("s"), S("name"), QString()), S("Café"));
    ini.SaveToFile(path);
    EXPECT_EQ(TarvikTest::ReadBytes(path), bytes);

    // A file that does not exist loads as empty text and raises no error, whereas a failed save
    // below has to throw.
    TCRVIniFile missing(dir + S("/none.def"));
    EXPECT_TRUE(missing.Text().isEmpty());

    try {
        // The folder is missing, so the write cannot succeed. FAIL() is reached only if no
        // exception was thrown, and only the start of the message is compared.
        ini.SaveToFile(dir + S("/no/such/folder/t.def"));
        FAIL() << "no error";
    } catch (const ECRVError& e) {
        EXPECT_TRUE(e.Message().startsWith(S("Unable to write to "))) << e.what();
    }
}

} // namespace
