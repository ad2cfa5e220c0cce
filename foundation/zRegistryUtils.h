#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The program's per-user settings. A key is a path of sub-keys joined by "\", such as
// RegistryRootKey + "\Options"; it names a group of the program's settings store (organisation
// "Corvanith", application "Tarvik for Databases V9"), with RegistryRootKey as its top.

// The settings group of Key: RegistryRootKey taken off its front, "\" becoming "/".
QString RegistryKeyToGroup(const QString& Key);
// The program's settings store, opened at Key (an "open key" for the Read...Def helpers).
std::unique_ptr<QSettings> OpenRegistryKey(const QString& Key);

// Throws ECRVError when the value cannot be written.
void WriteRegString(const QString& Key, const QString& Name, const QString& Value);
void ReadRegString(const QString& Key, const QString& Name, const QString& Default, QString& Value);
QString ReadRegStringDef(const QSettings& Registry, const QString& Name, const QString& Default);
// An integer value, non-zero being True ("true"/"false" are read as well). Throws ECRVError for a
// value of another kind.
bool ReadRegBoolDef(const QSettings& Registry, const QString& Name, bool Default);
// Throws ECRVError for a value that is no integer.
int ReadRegIntegerDef(const QSettings& Registry, const QString& Name, int Default);

// Registers the running program as the opener of files with Extension (".tvk") for the current
// user: a shared-mime-info type described by TypeName and a desktop entry whose command opens the
// file, both in the user's data folder, then the desktop databases are refreshed (their errors are
// ignored). Throws ECRVError when the files cannot be written.
void RegisterFileType(const QString& Extension, const QString& TypeName);
// The MIME type RegisterFileType gives TypeName: "Tarvik Project File" gives
// "application/x-tarvik-project-file".
QString FileTypeMimeName(const QString& TypeName);
