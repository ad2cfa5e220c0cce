#pragma once

#include <QString>

class TCRVNamedObject;

// Template with the placeholders of the object's class replaced by its names.
QString ExpandNameTemplate(const TCRVNamedObject* NamedObject, const QString& Template);
