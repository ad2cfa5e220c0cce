#pragma once

#include <QString>

// Persistence writes XML as plain text and reads it back by searching for tags; every XML file
// of the program is exactly what these routines write and accept. There is no parser: no
// attributes, no comments, and elements are found by their first occurrence from a position,
// without regard to nesting (except in FindXMLElementInFile).
//
// Positions count from 0; a position below 0 counts as 0. After a successful read the position
// is just past the element's closing tag, so repeated calls walk through repeated elements.
// Tags are compared without regard to case.

// CR LF, "<TAG>", the escaped value, "</TAG>", with Tag in upper case.
QString MakeXMLElement(const QString& Tag, const QString& Value);
// CR LF, "<Tag>", Content as it is, CR LF, "</Tag>", with Tag as given.
QString MakeXMLBlock(const QString& Tag, const QString& Content);

// & > < and the double quote become entities, the character 0 a blank; nothing else changes.
QString EncodeXMLText(const QString& Text);
// &quot; &lt; &gt; and &amp; (in any letter case) become their characters.
QString DecodeXMLText(const QString& Text);

// The still escaped content of the first element of Tag from Position, without the line breaks
// at its ends; Default when there is none, empty when it is not closed (Position stays in both).
void ExtractXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content,
                       const QString& Default);
// XML from Begin up to End without CR LF, then LF, at both ends: an element's content as the
// readers give it.
QString TrimmedContent(const QString& XML, qsizetype Begin, qsizetype End);
// ExtractXMLElement, decoded (Default too).
void ReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Value,
                    const QString& Default);
// ExtractXMLElement with an empty default: false when the element is missing, unclosed or empty.
bool TryReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content);
// Result is XML with the content of the first element of Tag from Position replaced by the
// escaped Value; Position is then past that element's closing tag in XML.
void ReplaceXMLElementValue(const QString& Tag, int& Position, const QString& XML, QString& Result,
                            const QString& Value);
// Result is XML without any element of Tag, each with one CR LF that follows it.
void RemoveXMLElements(const QString& Tag, const QString& XML, QString& Result);
// Text without CR, LF and blanks at both ends.
QString TrimXMLText(const QString& Text);
// The text between the next "<" and the ">" after it, scanning from Position - 1; Position
// becomes the index of that ">". Tag is empty, and Position stays, when there is none.
void GetNextXMLTag(const QString& XML, int& Position, QString& Tag);

// Finds the content of the next element of Tag (compared byte for byte, nested elements of the
// same tag balanced) in a file from byte offset Start, reading it in blocks. On success Start is
// the offset just after the opening tag and Finish the offset of the last byte before the
// closing tag; otherwise both stay. Throws ECRVError for a missing file, an empty tag or a read
// error.
bool FindXMLElementInFile(const QString& FileName, qint64& Start, qint64& Finish, const QString& Tag);
