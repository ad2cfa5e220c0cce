/*
 * Edits the colours of an entity shape's attribute lines on copies and writes them to the shape
 * only after OK. FormShow fills the list and m_Settings side by side, so a row number is the index
 * into both. ApplyColor and ResetToBackground change the entries of the selected rows, and the
 * delegate asks ItemColor for the colour each time it paints. ShowAttributeColorSettings runs the
 * form inside an undo action and calls StoreColors once the form was accepted.
 */
#include "editors/frmAttributeColorSettings.h"

#include "app/zUndo.h"
#include "diagram/dgcontrols.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

// Draws a colour box and the attribute name. The colour is not part of the list item, so a change
// of colour needs a repaint of the viewport to show.
class TAttributeColorDelegate : public QStyledItemDelegate
{
public:
    TAttributeColorDelegate(TformAttributeColorSettings* Form) : QStyledItemDelegate(Form), m_Form(Form) {}
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QRect r = Option.rect;
        const bool selected = Option.state & QStyle::State_Selected;
        P->fillRect(r, selected ? Option.palette.highlight() : Option.palette.base());
        // A row 20 high gives a box of 25 by 20, which shrinks by one pixel on each side to 23 by
        // 18.
        const QRect box = QRect(r.left(), r.top(), r.height() + 5, r.height()).adjusted(1, 1, -1, -1);
        P->fillRect(box, ColorToQColor(m_Form->ItemColor(Index.row())));
        P->setPen(Qt::black);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, so the smaller rectangle keeps the frame on the filled box.
        P->drawRect(box.adjusted(0, 0, -1, -1));
        P->setPen(selected ? Option.palette.highlightedText().color() : Option.palette.text().color());
        const QRect text(box.right() + 6, r.top(), r.right() - box.right() - 6, r.height());
        P->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    Option.fontMetrics.elidedText(Index.data().toString(), Qt::ElideRight, text.width()));
    }

private:
    TformAttributeColorSettings* m_Form;
};

} // namespace

TformAttributeColorSettings::TformAttributeColorSettings(QWidget* Owner, TDGEntityControl* EntityControl)
    : TFormSimple(Owner), m_Control(EntityControl), m_FillColor(EntityControl->Brush().Color())
{
    setObjectName(u"formAttributeColorSettings"_s);
    TCRVEntity* entity = EntityControl->Entity();
    setWindowTitle(u"Attribute color settings : %1"_s.arg(entity ? entity->GetName() : QString()));
    bHelp->hide();
    resize(420, 330);
    auto* body = new QWidget(Panel1);
    Panel1->layout()->addWidget(body);
    auto* layout = new QHBoxLayout(body);
    lbAttributeColors = new QListWidget(body);
    lbAttributeColors->setObjectName(u"lbAttributeColors"_s);
    lbAttributeColors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // setItemDelegate takes no ownership; the delegate lives as a child of the form.
    lbAttributeColors->setItemDelegate(new TAttributeColorDelegate(this));
    layout->addWidget(lbAttributeColors, 1);
    panColors = new QWidget(body);
    panColors->setObjectName(u"panColors"_s);
    panColors->setFixedWidth(168);
    layout->addWidget(panColors);
    for (int i = 0; i < 16; ++i) {
        auto* b = new QPushButton(panColors);
        b->setObjectName(u"btnColor%1"_s.arg(i));
        b->setFlat(true);
        // Four buttons to a row, 40 apart: button 6 is in column 2 of row 1, at x 84 and y 44. The
        // last row ends at y 160, just above the two buttons placed at 164.
        b->setGeometry(4 + 40 * (i % 4), 4 + 40 * (i / 4), 36, 36);
        b->setAutoFillBackground(true);
        b->setStyleSheet(u"background-color: %1; border: 1px solid gray;"_s.arg(
            ColorToQColor(AttributePaletteColors[i]).name()));
        const TColor color = AttributePaletteColors[i];
        connect(b, &QPushButton::clicked, this, [this, color] { ApplyColor(color); });
        PaletteButtons << b;
    }
    btnBackground = new QPushButton(u"Background"_s, panColors);
    btnBackground->setObjectName(u"btnBackground"_s);
    btnBackground->setGeometry(4, 4 + 160, 76, 25);
    btnCustom = new QPushButton(u"Custom..."_s, panColors);
    btnCustom->setObjectName(u"btnCustom"_s);
    btnCustom->setGeometry(84, 4 + 160, 76, 25);
    connect(btnBackground, &QPushButton::clicked, this, [this] { ResetToBackground(); });
    connect(btnCustom, &QPushButton::clicked, this, [this] {
        // A cancelled colour dialog returns an invalid colour, which leaves the entries alone.
        const QColor chosen = QColorDialog::getColor(ColorToQColor(m_FillColor), this);
        if (chosen.isValid())
            ApplyColor(QColorToColor(chosen));
    });
    OnShow = [this] { FormShow(); };
}

// Defined here because the header only declares TAttrColorSetting, and unique_ptr needs the full
// type to delete it.
TformAttributeColorSettings::~TformAttributeColorSettings() = default;

// Adds an entry to m_Settings for every attribute, a null one where the shape has no colour for
// it; skipping those would shift the later rows against their settings.
void TformAttributeColorSettings::FormShow()
{
    lbAttributeColors->clear();
    m_Settings.clear();
    if (TCRVEntity* entity = m_Control->Entity())
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* a = entity->GetAttribute(i);
            lbAttributeColors->addItem(a->GetName());
            std::unique_ptr<TAttrColorSetting> copy;
            if (const TAttrColorSetting* s = m_Control->GetAttributeColor(a->ID())) {
                // The form edits a copy, so Cancel leaves the shape's own setting as it was.
                copy = std::make_unique<TAttrColorSetting>();
                copy->Assign(*s);
            }
            m_Settings.push_back(std::move(copy));
        }
    if (lbAttributeColors->count() > 0)
        lbAttributeColors->setCurrentRow(0);
    btnBackground->setEnabled(lbAttributeColors->count() > 0);
    btnCustom->setEnabled(lbAttributeColors->count() > 0);
}

TColor TformAttributeColorSettings::ItemColor(int Index) const
{
    const auto& s = m_Settings.at(size_t(Index));
    return s ? s->Color : m_FillColor;
}

void TformAttributeColorSettings::ApplyColor(TColor Color)
{
    for (int i = 0; i < lbAttributeColors->count(); ++i) {
        if (!lbAttributeColors->item(i)->isSelected())
            continue;
        // A row still on the fill colour gets a setting first; an existing one is kept and only
        // its colour is replaced.
        if (!m_Settings[size_t(i)])
            m_Settings[size_t(i)] = std::make_unique<TAttrColorSetting>();
        m_Settings[size_t(i)]->Color = Color;
    }
    lbAttributeColors->viewport()->update();
}

void TformAttributeColorSettings::ResetToBackground()
{
    // With a null entry ItemColor falls back to the fill colour, and StoreColors adds nothing for
    // that attribute.
    for (int i = 0; i < lbAttributeColors->count(); ++i)
        if (lbAttributeColors->item(i)->isSelected())
            m_Settings[size_t(i)].reset();
    lbAttributeColors->viewport()->update();
}

void TformAttributeColorSettings::StoreColors()
{
    // Must come before the clearing below, while the shape still holds its old colours.
    if (UndoList)
        UndoList->RecordAttributeColors(m_Control);
    m_Control->ClearAttributeColors();
    TCRVEntity* entity = m_Control->Entity();
    // Entry i is taken for attribute i of the entity, so the attributes must keep their order
    // between FormShow and this call.
    for (size_t i = 0; entity && i < m_Settings.size() && int(i) < entity->Attributes.Count(); ++i) {
        if (!m_Settings[i])
            continue;
        const qint32 id = entity->GetAttribute(int(i))->ID();
        // A setting created by ApplyColor has not been tied to an attribute yet, so the ID is set
        // here, before the setting is moved out of the form.
        m_Settings[i]->AttrID = id;
        m_Control->AddAttributeColor(id, std::move(m_Settings[i]));
    }
    if (m_Control->AutoSize())
        m_Control->SetAutoSize(true);
    m_Control->Invalidate();
}

void ShowAttributeColorSettings(TDGEntityControl* EntityControl)
{
    TformAttributeColorSettings form(ApplicationMainForm(), EntityControl);
    const auto run = [&] {
        const bool ok = form.exec() == QDialog::Accepted;
        if (ok)
            form.StoreColors();
        return ok;
    };
    if (!UndoList) {
        run();
        return;
    }
    // Opened before the form runs, so that the record made in StoreColors falls into this action.
    // Cancel and an exception both end it with false, and the exception then goes on to the
    // caller.
    UndoList->BeginAction();
    bool ok = false;
    try {
        ok = run();
    } catch (...) {
        UndoList->EndAction(u"change attribute colors"_s, false);
        throw;
    }
    UndoList->EndAction(u"change attribute colors"_s, ok);
}
