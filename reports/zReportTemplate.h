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

QString WriteReportTemplate(const TCRVReportGenerator& Generator, const TReportTemplateChoices& Choices);
// Applies a template, adding or replacing the settings it names. Every value is checked before
// anything changes: a template whose objects mode is not an integer throws ECRVError and leaves
// the generator as it was. A template without report lists keeps the current lists.
void ReadReportTemplate(TCRVReportGenerator& Generator, const QString& Text, TReportTemplateChoices& Choices);
