/*
 * Shows a fixed-size modal-style box whose widgets are built once and whose texts are filled in on
 * showing. The constructor lays out an upper part and a bottom row and leaves the labels empty;
 * showEvent calls FormShow, which copies ProductName and VersionText into them and adds the
 * system's name. The caller therefore sets these two strings after construction and before the
 * dialog is shown.
 */
#include "app/frmAbout.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

QFrame* Bevel(QWidget* Parent)
{
    auto* bevel = new QFrame(Parent);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    return bevel;
}

} // namespace

// Puts the kernel in parentheses behind the product name, or returns the kernel alone when Qt has
// no usable name. A name "N" with kernel "linux 6.1" gives "N (linux 6.1)", while "Unknown" gives
// "linux 6.1".
QString GetSystemVersionName()
{
    const QString name = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    return name.isEmpty() || name == QLatin1String("Unknown")
               ? kernel
               : name + QStringLiteral(" (") + kernel + QLatin1Char(')');
}

TFormAbout::TFormAbout(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(389, 364);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(8, 8, 8, 8);
    auto* head = new QHBoxLayout();
    IconImage = new QLabel(upper);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setFixedSize(48, 48);
    // QIcon::pixmap may return a picture smaller than requested; scaling stretches it to the full
    // 48 by 48 label.
    IconImage->setScaledContents(true);
    auto* names = new QVBoxLayout();
    lProductName = new QLabel(upper);
    lProductName->setObjectName(QStringLiteral("lProductName"));
    QFont productFont(QStringLiteral("Liberation Sans"));
    productFont.setPointSize(14);
    productFont.setBold(true);
    lProductName->setFont(productFont);
    lVersion = new QLabel(upper);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    // Starts from the label's own font, so only the weight differs from the other text.
    QFont versionFont = lVersion->font();
    versionFont.setBold(true);
    lVersion->setFont(versionFont);
    names->addWidget(lProductName);
    names->addWidget(lVersion);
    names->setSpacing(0);
    head->addWidget(IconImage, 0, Qt::AlignTop);
    head->addSpacing(8);
    head->addLayout(names, 1);
    upperLayout->addLayout(head);
    upperLayout->addWidget(Bevel(upper));
    auto* maker =
        new QLabel(QStringLiteral("Corvanith\n\nDesign entity-relationship models and turn them into "
                                  "SQL for many database systems."),
                   upper);
    maker->setObjectName(QStringLiteral("lMaker"));
    maker->setWordWrap(true);
    upperLayout->addWidget(maker);
    // The stretch takes up the spare height and keeps the second line at the lower edge, just
    // above the bottom row.
    upperLayout->addStretch(1);
    upperLayout->addWidget(Bevel(upper));

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 8, 8, 8);
    Label3 = new QLabel(bottom);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("OK"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button it also answers the Enter key.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    bottomLayout->addWidget(Label3, 1);
    bottomLayout->addWidget(Button1, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(upper, 1);
    layout->addWidget(bottom);
}

// Fills the labels before the base class handles the event. This runs at each showing, so changed
// strings appear the next time.
void TFormAbout::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TFormAbout::FormShow()
{
    const QIcon icon = QApplication::windowIcon();
    // Without an application icon the label is left as it is.
    if (!icon.isNull())
        IconImage->setPixmap(icon.pixmap(48, 48));
    lProductName->setText(ProductName);
    lVersion->setText(VersionText);
    Label3->setText(GetSystemVersionName());
}
