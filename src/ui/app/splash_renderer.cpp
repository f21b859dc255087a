// Draws the splash picture while the program is built, into a file of its pixels as the
// program holds them (BuiltInSplashPicture):
//   gradix_splash_renderer <picture.rgb32>
#include "app/gradix_application.h"
#include "app/splash_picture.h"
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gradix_splash_renderer <picture.rgb32>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QImage picture = gradix::DrawSplashPicture(gradix::GradixApplication::Title);
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes()) != picture.sizeInBytes()
        || !file.commit()) {
        std::fprintf(stderr, "gradix_splash_renderer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
