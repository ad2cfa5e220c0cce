#pragma once

// Paradox table files (".db" with its primary index ".PX") read and written through pxlib.

#include "reveng/Restructure.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TParadoxField
{
    QString Name;
    TdBasePxFieldType Type = pxAlpha;
    // The engine's size units: the length of alpha, bytes and the part of a BLOB kept in the
    // table; for BCD Units2 is the number of decimals.
    int Units1 = 0;
    int Units2 = 0;
};

struct TParadoxTable
{
    QList<TParadoxField> Fields;
    int KeyFieldCount = 0;
    int Level = 7;
    int RecordCount = 0;
};

// Throws ECRVError with pxlib's reason.
TParadoxTable ReadParadoxStructure(const QString& FileName);
// One text per field of every record (empty for null); for tests and checks.
QList<QStringList> ReadParadoxRecords(const QString& FileName);
// Creates the table (and its primary index over the first KeyFieldCount fields) with the rows.
// Throws ECRVError when the file exists or a field or value cannot be written.
void CreateParadoxTable(const QString& FileName, const QList<TParadoxField>& Fields, int KeyFieldCount,
                        const QList<QStringList>& Rows = {});
// Writes the table anew with the fields; field i takes the values of the old field Sources[i]
// (1-based, 0 for none) and its records stay. The old files are replaced only once the new ones
// are complete.
void RewriteParadoxTable(const QString& FileName, const QList<TParadoxField>& Fields, const QList<int>& Sources,
                         int KeyFieldCount);
