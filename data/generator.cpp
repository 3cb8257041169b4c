// The data generator: writes every data file shipped beside the programs into the folder named on
// its command line, so that each byte comes from reviewable code. Run at build time.
#include "gamefiles.h"
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool writeFile(const QString& path, const char* data, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data, size) == size && file.flush();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lwdatagen OUTPUT-FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (const auto& file : lwdata::gameFiles()) {
        const QString path = out + "/" + QString::fromStdString(file.path);
        if (!writeFile(path, reinterpret_cast<const char*>(file.bytes.data()), qint64(file.bytes.size()))) {
            std::fprintf(stderr, "lwdatagen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    for (const auto& picture : lwdata::pictures()) {
        const QString path = out + "/" + picture.path;
        QDir().mkpath(QFileInfo(path).path());
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "lwdatagen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
