#pragma once

#include <QString>

class TCRVReportGenerator;

// A report template (".drt"): the report settings, the title-page settings, the report lists
// and the three choices of the report dialog.
struct TReportTemplateChoices
{
    int ObjectsMode = 0; // 0 all objects, 1 only the objects of the active diagram
    bool IgnoreIndexesOnKeys = false;
    bool UsePhysicalLabel = false;
};

// UTF-8 text, declared so.
QString WriteReportTemplate(const TCRVReportGenerator& Generator, const TReportTemplateChoices& Choices);
// Applies a template, adding or replacing the settings it names. Everything is checked before
// anything changes: a template that is not whole, well-formed XML, whose objects mode is not an
// integer or whose page or style-sheet names are not plain file names throws ECRVError naming
// Name and leaves the generator as it was. A template without report lists keeps the current lists.
void ReadReportTemplate(TCRVReportGenerator& Generator, const QString& Text, TReportTemplateChoices& Choices,
                        const QString& Name);
// Reads the template file: UTF-8, or Latin-1 under a Latin-1 declaration when the bytes are not
// UTF-8; then as ReadReportTemplate.
void ReadReportTemplateFile(TCRVReportGenerator& Generator, const QString& FileName,
                            TReportTemplateChoices& Choices);
