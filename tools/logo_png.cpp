// Build step: writes the logo (a JPEG) out as a PNG, which Qt reads by itself. Read as a JPEG
// at run time, the logo loaded Qt's JPEG plug-in and libjpeg at every start, only for it.
#include <cstdio>

#include <QImage>
#include <QString>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOGO.jpg OUT.png\n", argv[0]);
        return 2;
    }
    const QImage logo(QString::fromLocal8Bit(argv[1]), "JPEG");
    if (logo.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!logo.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
