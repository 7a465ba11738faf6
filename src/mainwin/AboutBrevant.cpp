#include "mainwin/AboutBrevant.h"

#include "mainwin/URLLink.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmGroupBrv.h"
#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

AboutBrevant::AboutBrevant(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"AboutBrevant"_s);
    setWindowTitle(u"Giới thiệu Tessarin"_s);
    setModal(true);

    imgLogo = makeLabel(this, u"imgLogo"_s, {});
    imgLogo->setPixmap(TessarinLogo(64));
    lblProduct = makeLabel(this, u"lblProduct"_s, u"Tessarin"_s);
    QFont big = lblProduct->font();
    big.setPointSizeF(16);
    big.setBold(true);
    lblProduct->setFont(big);
    lblVersion = makeLabel(this, u"lblVersion"_s,
                           u"Phiên bản "_s + QCoreApplication::applicationVersion());
    lblCopyright = makeLabel(this, u"lblCopyright"_s,
                             u"Bản quyền thuộc về Công ty Kalvoro.\nMọi quyền được bảo hộ."_s);

    lblDC = makeLabel(this, u"lblDC"_s, u"Địa chỉ liên hệ:"_s);
    txtDC = new QPlainTextEdit(this);
    txtDC->setObjectName(u"txtDC"_s);
    txtDC->setPlainText(u"Công ty Kalvoro\n"
                        u"Số 1 phố Mẫu, quận Mẫu, Hà Nội\n"
                        u"Điện thoại: (024) 0000 0000\n"
                        u"Thư điện tử: lienhe@kalvoro.example"_s);
    txtDC->setReadOnly(true);
    txtDC->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDC->setFixedHeight(txtDC->fontMetrics().lineSpacing() * 4 + 12);

    lblWeb1 = makeLabel(this, u"lblWeb1"_s, u"Bạn có thể vào trang Web"_s);
    URLLink1 = new URLLink(this);
    URLLink1->setObjectName(u"URLLink1"_s);
    lblWeb2 = makeLabel(this, u"lblWeb2"_s, u"của công ty để biết thêm chi tiết."_s);
    lblThanks = makeLabel(this, u"lblThanks"_s, u"Cảm ơn bạn đã sử dụng chương trình!"_s);

    cmThanhvien = new QPushButton(u"&Thành viên"_s, this);
    cmThanhvien->setObjectName(u"cmThanhvien"_s);
    cmThanhvien->setAutoDefault(false);
    cmOK = new QPushButton(u"Đó&ng"_s, this);
    cmOK->setObjectName(u"cmOK"_s);
    cmOK->setDefault(true);

    auto* head = new QHBoxLayout;
    head->addWidget(imgLogo, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(lblProduct);
    names->addWidget(lblVersion);
    names->addWidget(lblCopyright);
    head->addLayout(names, 1);

    auto* web = new QHBoxLayout;
    web->addWidget(lblWeb1);
    web->addWidget(URLLink1);
    web->addWidget(lblWeb2);
    web->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmThanhvien);
    buttons->addWidget(cmOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addSpacing(8);
    layout->addWidget(lblDC);
    layout->addWidget(txtDC);
    layout->addLayout(web);
    layout->addWidget(lblThanks);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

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
