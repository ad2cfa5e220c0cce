#pragma once

#include <QString>

class QTemporaryDir;
class TCRVDataDictionary;
class TCRVEntity;
class TCRVRelationship;

// Entity "TABLE_<Number>" with eight attributes (the first the primary key) and one index.
TCRVEntity* AddSyntheticEntity(TCRVDataDictionary& Model, int Number);
// A non-identifying relationship that adds its foreign keys to Child.
TCRVRelationship* AddSyntheticRelationship(TCRVDataDictionary& Model, TCRVEntity* Parent, TCRVEntity* Child);

// A project of Entities entities for the PostgreSQL 9 target, each with eight attributes (the
// first the primary key), one index, one or two relationships to earlier entities that add their
// foreign keys, and one main diagram that shows every entity and relationship. The same count
// always gives the same file. CreateFile and DropFile are the script paths the project names.
void WriteSyntheticProject(int Entities, const QString& FileName, const QString& CreateFile,
                           const QString& DropFile);

// A project of Tables tables for the PostgreSQL 9 target shaped like a real schema: 6 to 20
// columns of 15 types, NOT NULL on about half of them, the primary key "<table>_id", now and then
// a unique constraint and a table check, 0 to 3 relationships to earlier tables each with an
// index on its foreign key, one view per 50 tables, and one main diagram that shows every table
// and relationship. The same count always gives the same file.
void WriteRealShapedProject(int Tables, const QString& FileName, const QString& CreateFile,
                            const QString& DropFile);

// The folder of this benchmark run, removed at its end.
QTemporaryDir& BenchmarkFolder();
// Once per process: the application without a display (shapes measure their texts with its
// fonts), the definitions of the source tree, and the user data and log folders in
// BenchmarkFolder().
void PrepareBenchmarkProcess();
// The peak resident memory of this process so far, in MB.
double PeakMemoryMB();
// The peak resident set of this process since the last reset, and the resident set now, in bytes.
double PeakResident();
double Resident();
void ResetPeakResident();
