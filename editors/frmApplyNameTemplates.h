#pragma once

// Gives existing relationships or constraints of one kind the project's current name template.

#include "foundation/frmSimple.h"

#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;

class TFormApplyNameTemplates : public TFormSimple
{
    Q_OBJECT
public:
    TFormApplyNameTemplates(QWidget* Owner, const QString& TemplateKey);

    QWidget* Panel2;
    QLabel* lInfo;
    QGroupBox* rgScope;
    QButtonGroup* rgScopeButtons;

    // 0 all, 1 empty names only.
    int Scope() const;
    void FormShow();
    void bHelpClick();

private:
    QString m_TemplateKey;
};

// The description of a template key in the dialog; empty for an unknown key.
QString NameTemplateDescription(const QString& TemplateKey);

// Gives the objects of the key's kind the project's template: Scope 1 those whose shown name is
// empty; Scope 0 without OldTemplate every object whose template differs, with OldTemplate those
// whose template is exactly the old one. One undo action; the number of changed objects.
int ApplyNameTemplate(const QString& TemplateKey, int Scope, const std::optional<QString>& OldTemplate);

bool ApplyNameTemplatesDialog(const QString& TemplateKey);
