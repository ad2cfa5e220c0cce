#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <type_traits>
#include <typeinfo>

// List and platform helpers.

// dynamic_cast, the object's own class tried first: most objects asked for a class are of it,
// and a comparison of class identities costs far less than a search of the class tree. A final
// class needs no search at all.
template <typename T, typename U> T* FastDynamicCast(U* Object)
{
    if (Object && typeid(*Object) == typeid(std::remove_cv_t<T>))
        return static_cast<T*>(Object);
    if constexpr (std::is_final_v<std::remove_cv_t<T>>)
        return nullptr;
    else
        return dynamic_cast<T*>(Object);
}

// For every item of ToRemove, the first equal item of List is deleted (without regard to case
// unless CaseSensitive).
void RemoveListedStrings(QStringList& List, const QStringList& ToRemove, bool CaseSensitive = false);

template <typename T>
void MergeLists(QList<T*>& Dest, const QList<T*>& Source, bool AllowDuplicates)
{
    for (T* item : Source)
        if (AllowDuplicates || !Dest.contains(item))
            Dest.append(item);
}

template <typename T>
void CopyListItems(const QList<T*>& Source, QList<T*>& Dest)
{
    Dest = Source;
}

// Frees every object of a list that owns its items, last to first; the list ends empty.
template <typename T>
void FreeListObjects(QList<T*>& List)
{
    while (!List.isEmpty())
        delete List.takeLast();
}

inline int IntMax(int A, int B)
{
    return A > B ? A : B;
}

inline int IntMin(int A, int B)
{
    return A < B ? A : B;
}

bool IsNullVariant(const QVariant& Value);

// The Windows name of a version number pair.
QString GetWindowsVersionName(int Major, int Minor);
// The name of the running operating system.
QString GetWindowsVersionName();

// ---- Rounding as the drawing code of the program expects it
// Nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double Value);
// Number * Numerator / Denominator through 64 bits, rounded to nearest with halves away from zero;
// -1 when Denominator is 0 or the result does not fit.
int MulDiv(int Number, int Numerator, int Denominator);

// ---- Special folders
// Shell special-folder numbers that GetSpecialFolder knows.
enum : int
{
    CSIDL_DESKTOP = 0,
    CSIDL_PERSONAL = 5,
    CSIDL_MYMUSIC = 13,
    CSIDL_MYVIDEO = 14,
    CSIDL_DESKTOPDIRECTORY = 16,
    CSIDL_FONTS = 20,
    CSIDL_APPDATA = 26,
    CSIDL_LOCAL_APPDATA = 28,
    CSIDL_INTERNET_CACHE = 32,
    CSIDL_MYPICTURES = 39,
    CSIDL_PROFILE = 40
};
// The folder without trailing "/"; empty when the number has no folder here.
QString GetSpecialFolder(int Id);
// The user's documents folder, without trailing "/".
QString GetPersonalFolder();
// The per-user data folder of all programs (XDG_DATA_HOME), with a trailing "/"; the temporary
// folder when there is none.
QString GetLocalAppDataFolder();
// The temporary folder with a trailing "/" (/tmp when TMPDIR names a missing folder); empty when
// there is none.
QString GetTempFolder();
// The folder of the running program, with a trailing "/".
QString GetApplicationFolder();

// ---- Strict integer texts
// Leading blanks, a sign, then decimal digits or "$"/"0x"/"x" and up to eight hexadecimal digits
// (which may wrap to a negative value); nothing may follow.
bool TryStrToIntStrict(QStringView Text, int& Value);
// Throws ECRVError "'<Text>' is not a valid integer value" for anything else.
int StrToIntStrict(QStringView Text);
