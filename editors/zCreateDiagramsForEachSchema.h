#pragma once

// One subdiagram per schema of a model: a diagram stands for a schema when it bears the schema's
// name, or when it shows entities of that one schema only and no earlier diagram stands for it.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TCRVDataDictionary;
class TCRVDiagrams;

struct TSchemaDiagramPlan
{
    // Schema, name of the diagram that stands for it.
    QList<QPair<QString, QString>> SchemaDiagrams;
    QStringList NewSchemas;
    QStringList UnlinkedDiagrams;
};

void ClassifySchemaDiagrams(TCRVDataDictionary* DataDictionary, TCRVDiagrams* Diagrams,
                            TSchemaDiagramPlan& Plan);
// Returns the number of diagrams created.
int CreateOrUpdateSchemaDiagrams(TCRVDataDictionary* DataDictionary, TCRVDiagrams* Diagrams,
                                 const TSchemaDiagramPlan& Plan, bool Layout, bool Delete, bool Rename);
// The import's run on the diagrams given (the active project's when nullptr): laid out, renamed,
// nothing deleted.
int CreateDiagramsForEachSchema(TCRVDataDictionary* DataDictionary, TCRVDiagrams* Diagrams = nullptr);
