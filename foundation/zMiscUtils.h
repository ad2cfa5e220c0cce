#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// List and platform helpers.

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
