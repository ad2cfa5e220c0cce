#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page of the program's older files (Windows-1252), and the rule by which
// 8-bit text files are read: UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.

QString DecodeWindows1252(const QByteArray& Bytes);
// Characters outside the code page become "?"; AllFit (when given) tells whether any did.
QByteArray EncodeWindows1252(const QString& Text, bool* AllFit = nullptr);
bool FitsWindows1252(const QString& Text);

bool IsValidUTF8(const QByteArray& Bytes);

// Bytes of a text file to text: a UTF-8 byte-order mark is dropped; an XML declaration at the
// start names the encoding when it says one; else UTF-8 when valid, Windows-1252 otherwise.
QString DecodeFileText(const QByteArray& Bytes);
// Bytes without a declaration of their own, decoded as Declaration, an ASCII XML declaration
// from the head of the file they were cut from, says; as if it stood in front of them.
QString DecodeFileText(const QByteArray& Bytes, const QByteArray& Declaration);
// Text to the bytes of a text file (UTF-8, no byte-order mark).
QByteArray EncodeFileText(const QString& Text);
