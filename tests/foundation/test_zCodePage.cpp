#include "foundation/zCodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
    bool fit = false;
    EXPECT_EQ(EncodeWindows1252(text, &fit), all);
    EXPECT_TRUE(fit);
    // The bytes of 0x80..0x9F among ASCII at every place of an eight-byte stretch and in a tail.
    for (int at = 0; at < 11; ++at) {
        QByteArray bytes(11, 'a');
        bytes[at] = char(0x9C);
        const QString decoded = DecodeWindows1252(bytes);
        ASSERT_EQ(decoded.size(), 11);
        EXPECT_EQ(decoded[at], QChar(0x0153)) << at;
        EXPECT_EQ(decoded.count(QLatin1Char('a')), 10) << at;
    }
    EXPECT_TRUE(DecodeWindows1252(QByteArray()).isEmpty());
}

// A text of many megabytes is decoded in parts side by side: every byte value stands in every part
// and on both sides of the places where parts may meet.
TEST(CodePage, LargeTextsDecodeAsSmallOnes)
{
    QByteArray bytes(40 * 1024 * 1024 + 13, 'x');
    for (qsizetype at = 0; at + 256 <= bytes.size(); at += 1024 * 1024 - 97)
        for (int b = 0; b < 256; ++b)
            bytes[at + b] = char(b);
    for (int parts = 2; parts <= 10; ++parts)
        for (qsizetype near = -9; near <= 9; ++near) {
            const qsizetype at = bytes.size() * (parts - 1) / parts + near;
            bytes[at] = char(0x80 + (at % 32));
        }
    bytes[bytes.size() - 1] = char(0x9F);
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString one = DecodeWindows1252(all); // one part
    const QString text = DecodeWindows1252(bytes);
    ASSERT_EQ(text.size(), bytes.size());
    qsizetype wrong = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (text[i] != one[static_cast<unsigned char>(bytes[i])] && wrong++ < 5)
            ADD_FAILURE() << "byte " << i;
    EXPECT_EQ(wrong, 0);
}

TEST(CodePage, CharactersOutsideThePage)
{
    bool fit = true;
    EXPECT_EQ(EncodeWindows1252(QString::fromUtf8("a\u4e2db"), &fit), QByteArray("a?b"));
    EXPECT_FALSE(fit);
    EXPECT_TRUE(FitsWindows1252(QString::fromUtf8("Müller €")));
    EXPECT_FALSE(FitsWindows1252(QString::fromUtf8("Ωmega")));
}

TEST(CodePage, FileTextDecoding)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArray("M\xC3\xBCller"), QString::fromUtf8("Müller")},                 // valid UTF-8
        {QByteArray("M\xFCller"), QString::fromUtf8("Müller")},                     // not UTF-8: cp1252
        {QByteArray("\xEF\xBB\xBFx\xC3\xA9"), QString::fromUtf8("xé")},             // BOM dropped
        {QByteArray("\x80"), QString(QChar(0x20AC))},                               // euro sign
        {QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\xC3\xA9"),
         QString::fromUtf8("<?xml version=\"1.0\" encoding=\"windows-1252\"?>Ã©")}, // declaration wins
        {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\xE9"),
         QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>é")},         // mislabelled
        {QByteArray(""), QString()},
    };
    // Bytes cut from a file decode as they would behind the file's declaration.
    const QByteArray declarations[] = {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                       "<?xml version='1.0' encoding='UTF-8'?>", "<?xml version=\"1.0\"?>"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(DecodeFileText(c.bytes), c.text);
        for (const QByteArray& declaration : declarations)
            EXPECT_EQ(DecodeFileText(c.bytes, declaration),
                      DecodeFileText(declaration + c.bytes).mid(declaration.size()))
                << declaration.toStdString();
    }
    EXPECT_TRUE(IsValidUTF8("plain"));
    EXPECT_FALSE(IsValidUTF8("\xC3"));
    EXPECT_EQ(EncodeFileText(QString::fromUtf8("é")), QByteArray("\xC3\xA9"));
}

// ASCII is passed over eight bytes at a time: each sequence is judged at every place of such a
// stretch, at the end of the text and cut by it.
TEST(CodePage, UTF8SequencesAtEveryPlace)
{
    struct Case
    {
        QByteArray sequence;
        bool valid;
    };
    const Case cases[] = {
        {"\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC3", false},
        {"\xC3\x41", false},
        {"\xC0\x80", false},
        {"\xE0\x80\x80", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        {"\xFF", false},
    };
    for (const Case& c : cases)
        for (int at = 0; at <= 17; ++at) {
            const QByteArray before(at, 'a');
            EXPECT_EQ(IsValidUTF8(before + c.sequence + QByteArray(17 - at, 'b')), c.valid)
                << c.sequence.toHex().toStdString() << " at " << at;
            EXPECT_EQ(IsValidUTF8(before + c.sequence), c.valid)
                << c.sequence.toHex().toStdString() << " ends " << at;
            if (c.sequence.size() > 1)
                EXPECT_FALSE(IsValidUTF8(before + c.sequence.chopped(1))) << c.sequence.toHex().toStdString();
        }
}

} // namespace
