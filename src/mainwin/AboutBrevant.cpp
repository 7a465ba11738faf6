#include "mainwin/AboutBrevant.h"

#include "mainwin/URLLink.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmGroupBrv.h"
#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

AboutBrevant::AboutBrevant(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    imgLogo->setPixmap(TessarinLogo(64));
    lblVersion->setText(lblVersion->text() + QCoreApplication::applicationVersion());
    // Four lines of the address show without scrolling, in whatever font.
    txtDC->setFixedHeight(txtDC->fontMetrics().lineSpacing() * 4 + 12);

    // Enter and Esc both close: cmOK is the default button and QDialog
    // rejects on Esc.
    connect(cmOK, &QPushButton::clicked, this, [this] { close(); });
    connect(cmThanhvien, &QPushButton::clicked, this, [this] { cmThanhvien_Click(); });
}

void AboutBrevant::ShowModal(QWidget* owner)
{
    AboutBrevant* w = Forms::get<AboutBrevant>();
    if (owner && w->parentWidget() != owner)
        w->setParent(owner, w->windowFlags());
    w->adjustSize();
    if (QScreen* s = w->screen())
        w->move(s->availableGeometry().center() - w->rect().center());
    w->exec();
    Forms::unload(w);
}

void AboutBrevant::cmThanhvien_Click()
{
    frmGroupBrv::ShowModal(this);
}
