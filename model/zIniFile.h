#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The INI text of target-definition files, read and updated in place.
//
// Reading: lines are trimmed; empty lines and lines beginning with ";" are skipped; "[name]"
// opens a section; "key=value" is split at the first "=" with the blanks around it removed.
// Section and key names ignore case; only the first section of a name and the first key of a
// name in it count; lines before the first section are ignored.
//
// Writing replaces the line of a key, adds a missing key after the last entry of its section and
// a missing section at the end; every other line (comments, unknown keys and sections, line ends)
// stays byte for byte.
class TCRVIniFile
{
public:
    TCRVIniFile() = default;
    // Throws ECRVError when the file cannot be read.
    explicit TCRVIniFile(const QString& FileName);

    void LoadFromText(const QString& Text);
    // A missing file gives an empty text; one that exists but cannot be read throws ECRVError.
    void LoadFromFile(const QString& FileName);
    // The bytes of a file, read already.
    void LoadFromBytes(const QByteArray& Bytes);

    bool SectionExists(const QString& Section) const;
    bool ReadValue(const QString& Section, const QString& Key, QString& Value) const;
    QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
    // Missing, empty and non-numeric values give Default; "0x..." is hexadecimal (the strict
    // integer text of TryStrToIntStrict).
    int ReadInteger(const QString& Section, const QString& Key, int Default) const;
    bool ReadBool(const QString& Section, const QString& Key, bool Default) const;

    // A line break inside Value is written as "#13#10", so the value stays one line.
    void WriteString(const QString& Section, const QString& Key, const QString& Value);

    QString Text() const;
    // Writes beside the file and renames over it; throws ECRVError "Unable to write to %s".
    void SaveToFile(const QString& FileName) const;

private:
    struct Line
    {
        QString Text;
        QString Eol;
        QStringList Added; // keys written after this line
    };
    struct Key
    {
        int Line;      // line of the key; lines of Added: -2 - index
        QString Value; // trimmed
    };
    struct Section
    {
        int Header = -1;          // line of "[name]", -1 for a section added by a write
        int LastEntry = -1;       // line after which new keys go
        QHash<QString, Key> Keys; // by folded key
        QString Name;
        QStringList Added; // lines of a section added by a write
    };

    static QString Fold(const QString& Name);
    const Section* FindSection(const QString& Section) const;
    QString DefaultEol() const;

    std::vector<Line> m_Lines;
    std::vector<Section> m_Sections;    // first occurrences, in file order, then added ones
    QHash<QString, int> m_SectionIndex; // folded name -> index into m_Sections
    bool m_Bom = false;
};
