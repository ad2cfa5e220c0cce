#pragma once

#include <QString>

// Product identity and folder texts, held for the whole run. The main window sets the first three
// when it is created, before it prepares the user data folder or any setting is read or written.

// The program's settings key, "SOFTWARE\Corvanith\Tarvik for Databases V9"; every settings key of
// the program is built on it.
inline QString RegistryRootKey;
// "Tarvik for Databases".
inline QString ProductName;
// The version text, such as "V9.2.1".
inline QString ProductVersion;
// The name of the product's folder below the maker's folder; ProductName when empty at the time the
// user data folder is prepared.
inline QString ProductFolderName;
// The per-user data folder with a trailing "/"; empty until InitUserDataFolder.
inline QString UserDataFolder;
// The folder last used in a file dialog (the setting "lastdirectory", kept by the main window).
inline QString LastFolder;
// The host of the maker's update service.
inline QString CheckForUpdatesHost = QStringLiteral("www.corvanith.example");

// Sets UserDataFolder to <local data folder>/Corvanith/<ProductFolderName>/ and creates that folder
// with its sub-folders "temp" and "samples" where missing. A folder that cannot be created is not
// reported: GetUserDataFolderOrTemp then falls back to the temporary folder.
void InitUserDataFolder();
// UserDataFolder when it is not blank and exists, else the temporary folder.
QString GetUserDataFolderOrTemp();
// LastFolder when it is not blank, else the empty text.
QString GetLastFolder();

// ProductVersion in lower case without "v" and with "-" for ".": "V9.2.1" gives "9-2-1".
QString GetVersionTag();
// "tarvik-for-databases-9-2-1.html" for ProductName "Tarvik for Databases" and version "V9.2.1".
QString GetCheckForUpdatesPageName();
// https://<CheckForUpdatesHost>/cfu/<page name>
QString GetCheckForUpdatesURL();
