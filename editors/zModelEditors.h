#pragma once

// Assigns the calls of the model-wide editors: project options, diagram properties, name
// templates, letter case and the other dialogs that edit many objects at once; and the small
// builders their forms share.

#include "foundation/corvanithctrls.h"
#include "foundation/frmSimple.h"

#include <QLayout>
#include <QTabWidget>

void InstallModelEditors();

// The page control that fills Form's content panel.
inline QTabWidget* NewPageControl(TFormSimple* Form)
{
    auto* pages = new QTabWidget(Form->Panel1);
    pages->setObjectName(QStringLiteral("PageControl"));
    Form->Panel1->layout()->addWidget(pages);
    return pages;
}

inline QWidget* NewPage(QTabWidget* Pages, const QString& Name, const QString& Caption)
{
    auto* page = new QWidget;
    page->setObjectName(Name);
    Pages->addTab(page, Caption);
    return page;
}

// A labelled control with its caption; a CaptionWidth of -1 leaves the label its own width.
template <class T> T* NewLabeled(QWidget* Parent, const QString& Name, const QString& Caption, int CaptionWidth = -1)
{
    auto* control = new T(Parent);
    control->setObjectName(Name);
    if (CaptionWidth >= 0)
        control->SetCaptionWidth(CaptionWidth);
    control->BoundLabel()->SetCaption(Caption);
    return control;
}
