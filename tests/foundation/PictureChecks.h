#pragma once

// What a person would see wrong in a drawn window: texts cut by their widget, widgets of one form
// lying over each other, controls reaching out of their parent. The windows are drawn in the
// program's own font (the desktop font it takes at start-up) at the default size and at 150 %.

#include "foundation/zGraphicUtils.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace GuiTest {

// The scales every picture is taken at, with the suffix of its file name.
struct TPictureScale
{
    qreal Factor;
    const char* Suffix;
};
inline constexpr TPictureScale PictureScales[] = {{1.0, ""}, {1.5, "-150"}};

// The font the program's windows use (the desktop's general font), its size times Scale.
inline QFont ProgramFont(qreal Scale = 1.0)
{
    TFont font;
    AssignIconTitleFont(font);
    QFont result = font.ToQFont();
    result.setPointSizeF(font.Size() * Scale);
    return result;
}

// The application font set to the program's font at Scale for as long as it lives.
class TScaledProgramFont
{
public:
    explicit TScaledProgramFont(qreal Scale) : m_Old(QApplication::font())
    {
        QApplication::setFont(ProgramFont(Scale));
    }
    ~TScaledProgramFont() { QApplication::setFont(m_Old); }
    TScaledProgramFont(const TScaledProgramFont&) = delete;
    TScaledProgramFont& operator=(const TScaledProgramFont&) = delete;

private:
    QFont m_Old;
};

inline QString Describe(const QWidget* W)
{
    QString name = W->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(W->metaObject()->className());
    if (W->parentWidget() && !W->parentWidget()->objectName().isEmpty())
        name = W->parentWidget()->objectName() + QLatin1Char('.') + name;
    return name;
}

inline QString ShownText(QString Text)
{
    // "&&" stands for one "&"; a single "&" marks the mnemonic and is not drawn.
    Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    Text.remove(QLatin1Char('&'));
    Text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return Text;
}

inline int TextWidth(const QFontMetrics& Metrics, const QString& Text)
{
    int width = 0;
    for (const QString& line : Text.split(QLatin1Char('\n')))
        width = qMax(width, Metrics.horizontalAdvance(line));
    return width;
}

// Widgets whose children are their own parts, not controls of the form.
inline bool IsCompound(const QWidget* W)
{
    return qobject_cast<const QComboBox*>(W) || qobject_cast<const QAbstractSpinBox*>(W) ||
           qobject_cast<const QAbstractScrollArea*>(W) || qobject_cast<const QLineEdit*>(W) ||
           qobject_cast<const QTabBar*>(W) || qobject_cast<const QAbstractButton*>(W) ||
           W->inherits("QToolBar") || W->inherits("QStatusBar") || W->inherits("QMenuBar") ||
           W->inherits("QDockWidget") || W->inherits("QSplitter") || W->inherits("QMainWindow") ||
           W->inherits("QCalendarWidget") || W->inherits("QsciScintillaBase");
}

// The visible widgets under Root, not inside a compound widget.
inline QList<QWidget*> FormWidgets(QWidget* Root)
{
    QList<QWidget*> result;
    const std::function<void(QWidget*)> walk = [&](QWidget* Parent) {
        for (QObject* child : Parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow() || !w->isVisibleTo(Root))
                continue;
            result.append(w);
            if (!IsCompound(w))
                walk(w);
        }
    };
    walk(Root);
    return result;
}

// Texts that do not fit into their widget: labels, check boxes, radio buttons, push buttons and
// group box titles, measured in the widget's own font.
inline QStringList ClippedTexts(QWidget* Root)
{
    QStringList faults;
    for (QWidget* w : FormWidgets(Root)) {
        const QFontMetrics metrics(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()) ||
                !label->pixmap().isNull())
                continue;
            const QString text = label->buddy() ? ShownText(label->text()) : label->text();
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
            const int lines = int(text.count(QLatin1Char('\n'))) + 1;
            if (TextWidth(metrics, text) > room.width() + 1 || lines * metrics.height() > room.height() + 2)
                faults << QStringLiteral("%1 \"%2\": text %3 x %4 in %5 x %6")
                              .arg(Describe(w), text)
                              .arg(TextWidth(metrics, text))
                              .arg(lines * metrics.height())
                              .arg(room.width())
                              .arg(room.height());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            if (button->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
            const QRect room = w->style()->subElementRect(
                check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, w);
            const QString text = ShownText(button->text());
            if (TextWidth(metrics, text) > room.width() + 1 || metrics.height() > w->height())
                faults << QStringLiteral("%1 \"%2\": text %3 x %4 in %5 x %6")
                              .arg(Describe(w), text)
                              .arg(TextWidth(metrics, text))
                              .arg(metrics.height())
                              .arg(room.width())
                              .arg(w->height());
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            const QString text = ShownText(push->text());
            if (text.isEmpty())
                continue;
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            if (TextWidth(metrics, text) + icon + 6 > push->width() || metrics.height() > push->height())
                faults << QStringLiteral("%1 \"%2\": text %3 in %4 x %5")
                              .arg(Describe(w), text)
                              .arg(TextWidth(metrics, text) + icon)
                              .arg(push->width())
                              .arg(push->height());
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            const QString text = ShownText(tool->text());
            if (tool->toolButtonStyle() != Qt::ToolButtonTextOnly || text.isEmpty())
                continue;
            if (TextWidth(metrics, text) + 6 > tool->width() || tool->x() < 0)
                faults << QStringLiteral("%1 \"%2\": text %3 in %4 at %5")
                              .arg(Describe(w), text)
                              .arg(TextWidth(metrics, text))
                              .arg(tool->width())
                              .arg(tool->x());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            const QString text = ShownText(group->title());
            if (!text.isEmpty() && TextWidth(metrics, text) + 16 > group->width())
                faults << QStringLiteral("%1 \"%2\": title %3 in %4")
                              .arg(Describe(w), text)
                              .arg(TextWidth(metrics, text))
                              .arg(group->width());
        }
    }
    return faults;
}

inline bool IsControl(const QWidget* W)
{
    return qobject_cast<const QLabel*>(W) || qobject_cast<const QAbstractButton*>(W) ||
           qobject_cast<const QLineEdit*>(W) || qobject_cast<const QComboBox*>(W) ||
           qobject_cast<const QAbstractSpinBox*>(W) || qobject_cast<const QGroupBox*>(W) ||
           qobject_cast<const QAbstractScrollArea*>(W) || qobject_cast<const QTabWidget*>(W);
}

// Controls of one parent that lie over each other, and controls that reach out of their parent.
inline QStringList OverlappingWidgets(QWidget* Root)
{
    QStringList faults;
    const QList<QWidget*> widgets = FormWidgets(Root);
    for (QWidget* w : widgets) {
        if (!IsControl(w))
            continue;
        QWidget* parent = w->parentWidget();
        if (parent != Root && !parent->rect().contains(w->geometry()) &&
            !qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
            faults << QStringLiteral("%1 at (%2,%3 %4x%5) reaches out of %6 (%7x%8)")
                          .arg(Describe(w))
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(Describe(parent))
                          .arg(parent->width())
                          .arg(parent->height());
    }
    for (int i = 0; i < widgets.size(); ++i)
        for (int j = i + 1; j < widgets.size(); ++j) {
            QWidget* a = widgets[i];
            QWidget* b = widgets[j];
            if (a->parentWidget() != b->parentWidget() || !IsControl(a) || !IsControl(b))
                continue;
            const QRect common = a->geometry().intersected(b->geometry());
            if (common.width() > 1 && common.height() > 1)
                faults << QStringLiteral("%1 and %2 overlap in %3x%4")
                              .arg(Describe(a), Describe(b))
                              .arg(common.width())
                              .arg(common.height());
        }
    return faults;
}

// Everything a person would see wrong in the layout of Root, one fault a line; empty when none.
inline std::string LayoutFaults(QWidget* Root)
{
    return (ClippedTexts(Root) + OverlappingWidgets(Root)).join(QLatin1Char('\n')).toStdString();
}

// What is wrong with a check-box cell of View that shows Value beside its box: text pixels on
// the box, or more text than the value. The text pixels are those that change when the text
// colour becomes the background's; the box is what stays apart from the background. The box
// must be clear: a tick is drawn in the text colour as well.
inline QString CheckBoxCellFault(QAbstractItemView* View, const QModelIndex& Index, const QString& Value)
{
    const QRect cell = View->visualRect(Index);
    const QPalette normal = View->palette();
    const auto picture = [&](bool HideText) {
        QPalette palette = normal;
        if (HideText)
            palette.setColor(QPalette::Text, palette.color(QPalette::Base));
        View->setPalette(palette);
        // The whole view is drawn, as on the screen, and the cell cut out of it.
        const QImage whole = View->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal r = whole.devicePixelRatio();
        QImage part = whole.copy(QRect(cell.topLeft() * r, cell.size() * r));
        part.setDevicePixelRatio(r);
        return part;
    };
    const QImage withText = picture(false);
    const QImage withoutText = picture(true);
    View->setPalette(normal);
    const qreal ratio = withText.devicePixelRatio();
    const QRgb background = normal.color(QPalette::Base).rgb();
    QRect box;
    QRect text;
    for (int y = 0; y < withText.height(); ++y)
        for (int x = 0; x < withText.width(); ++x) {
            if (withText.pixel(x, y) != withoutText.pixel(x, y))
                text |= QRect(x, y, 1, 1);
            else if (withoutText.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
        }
    if (box.isEmpty())
        return QStringLiteral("no box drawn");
    if (text.isEmpty())
        return QStringLiteral("no text drawn");
    if (text.left() <= box.right())
        return QStringLiteral("text at %1..%2 on the box at %3..%4")
            .arg(text.left())
            .arg(text.right())
            .arg(box.left())
            .arg(box.right());
    const int width = QFontMetrics(View->font()).horizontalAdvance(Value);
    if (text.width() > (width + 2) * ratio)
        return QStringLiteral("text %1 wide for \"%2\" (%3)").arg(text.width()).arg(Value).arg(width);
    return QString();
}

// The picture is kept for a person to look at when TARVIK_SCREENSHOT_DIR is set.
inline void KeepPicture(const QImage& Image, const QString& Name)
{
    ASSERT_FALSE(Image.isNull()) << Name.toStdString();
    const QString dir = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    EXPECT_TRUE(Image.save(dir + QLatin1Char('/') + Name + QStringLiteral(".png"))) << Name.toStdString();
}

} // namespace GuiTest
