#pragma once

#include <QString>
#include <QStringList>

// Where the target-definition files live and how they are found.

// The "definitions" folder of the program folder, with a trailing "/". Tests and tools may point
// it elsewhere with SetDefinitionsFolder; an empty folder goes back to the program's own.
QString GetDefinitionsFolder();
void SetDefinitionsFolder(const QString& Folder);

// The definitions the user edits or creates: UserDataFolder + "definitions/", with a trailing "/";
// empty while there is no user data folder. A file there takes the place of the program's file
// of the same name.
QString GetUserDefinitionsFolder();
// Where a definition file the user changes is written: the user's definitions folder (made when
// missing), or the definitions folder when there is no user data folder.
QString WritableDefinitionsFilePath(const QString& FileName);

// The path of a file of Folder, its name matched without regard to case (file names on Linux are
// case-sensitive, names in definitions and models are not); Folder + FileName when none matches.
QString FindFileNoCase(const QString& Folder, const QString& FileName);
// The user's file of that name when there is one, else FindFileNoCase in the definitions folder.
QString DefinitionsFilePath(const QString& FileName);

// A name that may become part of a path: letters, digits, "_", "-", ".", blanks; not "." or "..".
bool IsPlainFileName(const QString& Name);

// The lines of a text file (UTF-8 when valid, else Windows-1252); throws ECRVError when the file
// does not exist or cannot be read.
QStringList ReadTextFileLines(const QString& FileName);
// The lines, each followed by CR LF, written so that a failed write leaves the old file; throws
// ECRVError.
void WriteTextFileLines(const QString& FileName, const QStringList& Lines);
