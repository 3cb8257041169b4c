// The banner and help window.
#include "workshop/help_window.h"

#include "core/weblinks.h"
#include "frame/formcontrols.h"
#include "frame/openurl.h"

namespace lw {

Form6::Form6(std::function<int()> numero, QWidget* parent) : QWidget(parent, Qt::Tool), numero_(std::move(numero)) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Loomwright Help"));
    Image1 = new ClickLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setCursor(Qt::PointingHandCursor);
    connect(Image1, &ClickLabel::clicked, this, &Form6::Image1_Click);
    setFixedSize(480, 100);
    Image1->setGeometry(rect());
}

void Form6::setPicture(const QPixmap& picture) {
    if (!picture.isNull()) setFixedSize(picture.size());
    Image1->setGeometry(rect());
    Image1->setPixmap(picture);
}

void Form6::Image1_Click() {
    OpenUrl(this, webPageAddress(bannerPage(numero_())));
}

} // namespace lw
