// The kit exporter window: the picture painted by the TGA reader, saving it as BMP through the
// durable save (asking before an existing file is replaced).
#include "workshop/kit_exporter_window.h"

#include "core/folders.h"
#include "core/kitexportgraft.h"
#include "core/wholefile.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/loadtga.h"
#include "frame/transform.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace lw {

namespace {
constexpr int margin = 12;
constexpr int titleHeight = 36;
constexpr int thumbWidth = 128;
constexpr int buttonRow = 40;
} // namespace

Form2::Form2(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral(" Kit Exporter"));
    setAttribute(Qt::WA_DeleteOnClose);

    Label8 = new QLabel(QStringLiteral("Export Kit"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(margin, 8, 200, 20);
    setTextLook(Label8, chalkColour);
    Command26 = pictureButton(this, QStringLiteral("Command26"), QStringLiteral("\\button_end_program.png"),
                              QRect(0, 8, 22, 22), QStringLiteral("X"));
    Command26->setToolTip(QStringLiteral("End Program"));
    pic1 = new QLabel(this);
    pic1->setObjectName(QStringLiteral("pic1"));
    pic1->move(margin, titleHeight);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Command1 =
        pictureButton(this, QStringLiteral("Command1"), QString(), QRect(0, 0, 110, 28), QStringLiteral("Save as BMP"));

    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command26, &QPushButton::clicked, this, &Form2::Command26_Click);
    resize(360, 240);
}

bool Form2::Form_Load(QString* why) {
    LoadTGA reader;
    const bool loaded = reader.Load(programPath(QLatin1String(kitexport::pictureFile)));
    reader.DrawTGA(pic1);
    Image1->setPixmap(pic1->pixmap());
    if (!loaded && why) *why = reader.error();

    // The window fits the picture: title, picture, then the thumbnail and the save button.
    const QSize picture = pic1->size();
    const int width = std::max(picture.width(), thumbWidth + 130) + 2 * margin;
    const int thumbHeight = picture.width() > 0 ? thumbWidth * picture.height() / picture.width() : 0;
    const int below = titleHeight + picture.height() + 8;
    Image1->setGeometry(margin, below, thumbWidth, std::max(thumbHeight, 1));
    Command1->move(width - margin - Command1->width(), below);
    Command26->move(width - margin - Command26->width(), 8);
    setFixedSize(width, below + std::max(thumbHeight, buttonRow) + margin);
    return loaded;
}

void Form2::Command1_Click() {
    QString file = dialogs().SaveFileName(this, QStringLiteral("bmp files (.bmp)|*.bmp"));
    if (file.isEmpty()) return;
    // A name without an extension gets the bitmap's; the question below then asks about that name.
    if (QFileInfo(file).suffix().isEmpty())
        file += file.endsWith(QLatin1Char('.')) ? QStringLiteral("bmp") : QStringLiteral(".bmp");
    if (pic1->pixmap().isNull()) {
        dialogs().MsgBox(this, QStringLiteral("There is no picture to save."), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    if (QFileInfo::exists(file) &&
        dialogs().MsgBox(
            this, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(file)),
            MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const Result<void, QString> saved = pic1->pixmap().toImage().save(&buffer, "BMP")
                                            ? replaceWhole(file, bytes)
                                            : fail(QStringLiteral("the picture could not be encoded"));
    if (!saved)
        dialogs().MsgBox(this, QStringLiteral("The picture could not be saved: %1").arg(saved.error()), MsgButtons::Ok,
                         MsgIcon::Exclamation);
}

void Form2::Command26_Click() {
    close();
}

void Form2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWindowPicture(painter, rect(), QPixmap());
}

void Form2::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) MoveForm(this, {}, event->globalPosition().toPoint());
}

} // namespace lw
